// The development build's own script: marks pages so testers see which build they run.
window.tarvelCustom = { build: "development" };
document.addEventListener("DOMContentLoaded", function () { document.documentElement.classList.add("development-build"); });
