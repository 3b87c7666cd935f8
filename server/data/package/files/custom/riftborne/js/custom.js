// Another build's own script; the demo build never loads it.
window.tarvelCustom = { build: "riftborne" };
