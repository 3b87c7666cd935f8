/* Tarvel page library: what every page of the app needs, and nothing else.
 * App-calls, view addresses, local JSON files, language texts, colours, dates, images. */
(function (global) {
  "use strict";

  var APPCALL = "http://appcall/";
  // Two navigations in quick succession make the web view drop the first one,
  // so app-calls leave one at a time with a short gap between them.
  var CALL_GAP_MS = 60;

  /* ---- base64 of UTF-8 JSON ---- */

  function encode(value) {
    var bytes = new TextEncoder().encode(JSON.stringify(value));
    var binary = "";
    for (var i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function decode(text) {
    try {
      var binary = atob(text);
      var bytes = new Uint8Array(binary.length);
      for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
      return JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
    } catch (e) {
      return null;
    }
  }

  /* ---- app-calls ---- */

  var queue = [];
  var lastSent = -Infinity;
  var timer = null;

  function appCallAddress(action, members) {
    var command = { action: action };
    if (members) {
      Object.keys(members).forEach(function (k) { if (k !== "action") command[k] = members[k]; });
    }
    return APPCALL + encode(command);
  }

  var leaving = false;

  function flush() {
    timer = null;
    if (!queue.length) return;
    var wait = lastSent + CALL_GAP_MS - Date.now();
    if (wait > 0) { timer = setTimeout(flush, wait); return; }
    lastSent = Date.now();
    var next = queue.shift();
    Tarvel.navigate(next.address, next.replace);
    if (queue.length) timer = setTimeout(flush, CALL_GAP_MS);
  }

  function enqueue(address, replace) {
    if (leaving) return;
    queue.push({ address: address, replace: !!replace });
    if (!timer) flush();
  }

  /** Asks the app for a native action: call("toast", {message: "Hi"}). */
  function call(action, members) { enqueue(appCallAddress(action, members), false); }

  /** Replaces this page by another once the app-calls before it are out; later calls are dropped,
   * as any navigation after it would cancel it. */
  function leave(address) {
    enqueue(address, true);
    leaving = true;
  }

  function isLeaving() { return leaving; }

  /* ---- view addresses ---- */

  /** The query of this page: {view, data}, or null when it has none or cannot be read. */
  function query(search) {
    var q = search === undefined ? global.location.search : search;
    q = q.replace(/^\?/, "");
    if (!q) return null;
    if (q.indexOf("%") >= 0) { try { q = decodeURIComponent(q); } catch (e) { /* keep as it is */ } }
    var value = decode(q);
    if (!value || typeof value !== "object") return null;
    return { view: String(value.view || ""), data: value.data == null ? "" : String(value.data) };
  }

  /** The parameter of a view address, without the "?" the app puts before it. */
  function param(data) {
    return String(data == null ? "" : data).replace(/^\?/, "");
  }

  function viewAddress(view, data) {
    return "index.html?" + encode({ view: view, data: data == null ? "" : String(data) });
  }

  function galleryAddress(galleryId) {
    return "index.html#images/" + encodeURIComponent(String(galleryId));
  }


  /* ---- local files ---- */

  function LoadError(path, kind) {
    var e = new Error(kind === "missing" ? path + " is not there yet" : path + " cannot be read");
    e.path = path;
    e.kind = kind; // "missing" or "broken"
    return e;
  }

  /** Reads a text file beside the page; file:// pages need XHR (fetch refuses file URLs). */
  function readText(path) {
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      try {
        xhr.open("GET", path, true);
        xhr.overrideMimeType("text/plain; charset=utf-8");
      } catch (e) { reject(LoadError(path, "missing")); return; }
      xhr.onload = function () {
        var ok = xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300);
        if (ok) resolve(xhr.responseText); else reject(LoadError(path, "missing"));
      };
      xhr.onerror = function () { reject(LoadError(path, "missing")); };
      xhr.send();
    });
  }

  var cache = {};

  function cacheKey(path) {
    try { return new URL(path, global.location.href).href; } catch (e) { return String(path); }
  }

  /** Reads a JSON file; rejects with kind "missing" or "broken". */
  function readJSON(path) {
    var key = cacheKey(path);
    if (!cache[key]) {
      cache[key] = readText(path).then(function (text) {
        try { return JSON.parse(text); } catch (e) { throw LoadError(path, "broken"); }
      });
    }
    return cache[key];
  }

  /** The app rewrote these files: the next read takes them from the disk again. */
  function forget(paths) {
    (paths || []).forEach(function (p) { delete cache[cacheKey(p)]; });
  }

  /** Whether two addresses name the same file. */
  function sameFile(a, b) { return cacheKey(a) === cacheKey(b); }

  /** Like readJSON, but a file that is not there yet gives the fallback. */
  function readOptionalJSON(path, fallback) {
    return readJSON(path).catch(function (e) {
      if (e.kind === "missing") return fallback;
      throw e;
    });
  }

  function readBytes(path) {
    return new Promise(function (resolve, reject) {
      var xhr = new XMLHttpRequest();
      xhr.open("GET", path, true);
      xhr.responseType = "arraybuffer";
      xhr.onload = function () {
        var ok = (xhr.status === 0 || xhr.status < 300) && xhr.response && xhr.response.byteLength > 0;
        if (ok) resolve(new Uint8Array(xhr.response)); else reject(LoadError(path, "missing"));
      };
      xhr.onerror = function () { reject(LoadError(path, "missing")); };
      xhr.send();
    });
  }

  /* ---- language texts ---- */

  var texts = {};
  var language = "en";

  /** The first of the wanted languages (e.g. navigator.languages) that the file has, by its full
   * code and then by its base language; "en" otherwise. The app chooses by the same rule. */
  function pickLanguage(available, wanted) {
    var codes = Object.keys(available || {});
    var list = (wanted || []).map(function (w) { return String(w).replace(/_/g, "-"); });
    var find = function (code) {
      var c = code.toLowerCase();
      for (var i = 0; i < codes.length; i++) if (codes[i].toLowerCase() === c) return codes[i];
      return null;
    };
    for (var i = 0; i < list.length; i++) {
      var hit = find(list[i]) || find(list[i].split("-")[0]);
      if (hit) return hit;
    }
    return "en";
  }

  function wantedLanguages() {
    var n = global.navigator || {};
    return n.languages && n.languages.length ? n.languages : [n.language || "en"];
  }

  function loadTexts() {
    return readJSON("language.json").then(function (file) {
      var all = (file && file.language) || {};
      language = pickLanguage(all, wantedLanguages());
      texts = all[language] || {};
    }, function () { texts = {}; language = "en"; }).then(function () {
      dateFormat = null;
      relativeFormat = null;
      if (!global.document) return;
      document.documentElement.lang = language;
      // A page file names the key of its title; the title in its markup is only a placeholder.
      var title = document.documentElement.getAttribute("data-title");
      if (title) document.title = text(title);
    });
  }

  /** The text of a key; "XXX" and "YYY" replaced from the optional values. */
  function text(key, values) {
    // A key the file lacks shows as itself, so that it is seen and added.
    var t = Object.prototype.hasOwnProperty.call(texts, key) ? String(texts[key]) : key;
    if (values) {
      if ("XXX" in values) t = t.split("XXX").join(values.XXX);
      if ("YYY" in values) t = t.split("YYY").join(values.YYY);
    }
    return t;
  }

  /* ---- application data and colours ---- */

  var COLOR_KEYS = {
    accent: ["accent", "highlight", "menuHighlight", "primary", "tint"],
    bg: ["background", "backgroundcolor", "backgroundColor", "bg"],
    text: ["text", "textcolor", "textColor", "fontcolor"],
    surface: ["surface", "cardbackground", "cardBackground"]
  };

  function colorValue(v) {
    if (typeof v !== "string") return null;
    var m = /^(?:#|0x)([0-9a-f]{6})$/i.exec(v.trim());
    return m ? "#" + m[1].toLowerCase() : null;
  }

  function luminance(hex) {
    var c = [1, 3, 5].map(function (i) {
      var s = parseInt(hex.substr(i, 2), 16) / 255;
      return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
    });
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  }

  function contrast(a, b) {
    var x = luminance(a), y = luminance(b);
    return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
  }

  /** Applies the colours it finds; pairs that would be hard to read are left at the defaults. */
  function applyColors(style, root) {
    if (!style || typeof style !== "object") return {};
    var found = {};
    Object.keys(COLOR_KEYS).forEach(function (role) {
      COLOR_KEYS[role].some(function (k) {
        var c = colorValue(style[k]);
        if (c) found[role] = c;
        return !!c;
      });
    });
    var el = root || document.documentElement;
    var bg = found.bg || "#ffffff";
    var fg = found.text || "#1b1d22";
    if (found.bg || found.text) {
      if (contrast(bg, fg) >= 4.5) {
        el.style.setProperty("--tvk-bg", bg);
        el.style.setProperty("--tvk-text", fg);
      }
    }
    if (found.surface && contrast(found.surface, fg) >= 4.5) el.style.setProperty("--tvk-surface", found.surface);
    if (found.accent && contrast(found.accent, "#ffffff") >= 3) el.style.setProperty("--tvk-accent", found.accent);
    return found;
  }

  var application = null;

  /** The stored application data's `data` (an empty object when it is not there). */
  function loadApplication() {
    if (!application) {
      application = readJSON("../application.json").then(function (doc) {
        return (doc && typeof doc.data === "object" && doc.data) || {};
      }, function () { return {}; });
    }
    return application;
  }

  /** Colours of the application data, then of the unpacked template's colors.json. */
  function loadColors() {
    return loadApplication().then(function (data) {
      var app = data.application || {};
      applyColors(app.style);
      if (!app.template || !/^[\w.-]+$/.test(app.template)) return;
      return readJSON("../templates/" + app.template + "/colors.json").then(applyColors, function () {});
    }).then(function () { guardSheetColors(document); });
  }

  // The package's own styles: the one sheet a build may change without the pages' colours.
  var CUSTOM_SHEET = /\/css\/custom\.css(?:[?#].*)?$/;

  /** A CSS colour as "#rrggbb"; null for one that is not opaque or not a colour. */
  function cssColor(value, doc) {
    if (!value || /var\(/.test(value)) return null;
    var probe = doc.createElement("span");
    probe.style.color = value;
    if (!probe.style.color) return null;
    doc.body.appendChild(probe);
    var m = /^rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?\)$/.exec(getComputedStyle(probe).color);
    probe.remove();
    if (!m || (m[4] !== undefined && Number(m[4]) < 1)) return null;
    return "#" + [m[1], m[2], m[3]].map(function (x) { return ("0" + Number(x).toString(16)).slice(-2); }).join("");
  }

  function rulesOf(sheet) {
    try { return Array.prototype.slice.call(sheet.cssRules || []); } catch (e) { return []; }
  }

  /** Drops the text and background colours of the package's styles that would be hard to read
   * on the page's own colours, as applyColors does for the application data's. */
  function guardSheetColors(doc) {
    var root = getComputedStyle(doc.documentElement);
    var page = ["--tvk-bg", "--tvk-surface"].map(function (k) { return cssColor(root.getPropertyValue(k).trim(), doc); }).filter(Boolean);
    var ink = cssColor(root.getPropertyValue("--tvk-text").trim(), doc);
    var dropped = [];
    var visit = function (rule) {
      if (rule.cssRules) rulesOf(rule).forEach(visit);
      if (!rule.style) return;
      var fg = cssColor(rule.style.getPropertyValue("color"), doc);
      if (fg && page.some(function (bg) { return contrast(fg, bg) < 4.5; })) {
        rule.style.removeProperty("color");
        dropped.push(rule.selectorText + " color");
      }
      var bg = cssColor(rule.style.getPropertyValue("background-color"), doc);
      if (bg && ink && contrast(bg, ink) < 4.5) {
        rule.style.removeProperty("background-color");
        dropped.push(rule.selectorText + " background-color");
      }
    };
    Array.prototype.forEach.call(doc.styleSheets, function (sheet) {
      if (sheet.href && CUSTOM_SHEET.test(sheet.href)) rulesOf(sheet).forEach(visit);
    });
    return dropped;
  }

  /* ---- dates ---- */

  var dateFormat = null;

  function toMillis(value) {
    if (value == null || value === "") return NaN;
    var n = Number(value);
    if (!isFinite(n)) { n = Date.parse(value); return n; }
    return n;
  }

  var relativeFormat = null;
  var STEPS = [["minute", 60], ["hour", 60], ["day", 24]];

  /** "now", "5 minutes ago", "yesterday", "3 days ago" in the page's language; the date itself
   * from a week on and for times to come. */
  function relativeTime(value, now) {
    var t = toMillis(value);
    if (!isFinite(t) || t <= 0) return "";
    now = now == null ? Date.now() : now;
    var s = Math.round((now - t) / 1000);
    if (s < 0) return absoluteDate(t);
    if (!relativeFormat) relativeFormat = new Intl.RelativeTimeFormat(language, { numeric: "auto", style: "long" });
    if (s < 60) return relativeFormat.format(0, "second");
    var n = s, unit = "second";
    for (var i = 0; i < STEPS.length && n >= STEPS[i][1]; i++) {
      n = Math.floor(n / STEPS[i][1]);
      unit = STEPS[i][0];
    }
    if (unit === "day" && n >= 7) return absoluteDate(t);
    return relativeFormat.format(-n, unit);
  }

  function absoluteDate(t) {
    if (!dateFormat) dateFormat = new Intl.DateTimeFormat(language, { day: "numeric", month: "short", year: "numeric" });
    return dateFormat.format(new Date(t));
  }

  /** A number written as the page's language writes it. */
  function number(n) { return Number(n).toLocaleString(language); }

  function currentLanguage() { return language; }

  /* ---- DOM helpers ---- */

  /** h("a", {href: x, class: "y", onclick: f}, child, "text", [more]) */
  function h(tag, attrs) {
    var el = document.createElement(tag);
    if (attrs) {
      Object.keys(attrs).forEach(function (k) {
        var v = attrs[k];
        if (v == null || v === false) return;
        if (k.slice(0, 2) === "on" && typeof v === "function") el.addEventListener(k.slice(2), v);
        else if (k === "class") el.className = v;
        else if (k === "text") el.textContent = v;
        else el.setAttribute(k, v === true ? "" : String(v));
      });
    }
    for (var i = 2; i < arguments.length; i++) append(el, arguments[i]);
    return el;
  }

  function append(el, child) {
    if (child == null || child === false) return;
    if (Array.isArray(child)) { child.forEach(function (c) { append(el, c); }); return; }
    el.appendChild(typeof child === "object" ? child : document.createTextNode(String(child)));
  }

  var RETRIES = 3;
  var RETRY_MS = 4000;

  /** A lazy image with a placeholder that stays while the file is not there yet. */
  function image(src, alt, cls) {
    var box = h("span", { class: "ph" + (cls ? " " + cls : "") });
    if (!src) { box.classList.add("missing"); return box; }
    var img = h("img", { src: src, alt: alt || "", loading: "lazy", decoding: "async", "data-src": src });
    var tries = 0;
    img.addEventListener("load", function () { box.classList.remove("missing"); box.classList.add("loaded"); });
    img.addEventListener("error", function () {
      box.classList.add("missing");
      // The file may still be on its way from the content queue.
      if (++tries <= RETRIES) setTimeout(function () { img.src = src + (src.indexOf("?") < 0 ? "?" : "&") + "r=" + tries; }, RETRY_MS);
    });
    box.appendChild(img);
    return box;
  }

  /** Images still missing are asked for again (the content queue may have fetched them since). */
  function retryImages(root) {
    Array.prototype.forEach.call((root || document).querySelectorAll(".ph.missing img[data-src]"), function (img) {
      var src = img.getAttribute("data-src");
      img.src = src + (src.indexOf("?") < 0 ? "?" : "&") + "t=" + Date.now();
    });
  }

  function isRemote(url) { return /^https?:\/\//i.test(String(url || "")); }
  function hasScheme(url) { return /^[a-z][a-z0-9+.-]*:/i.test(String(url || "").trim()); }

  var Tarvel = {
    APPCALL: APPCALL,
    encode: encode, decode: decode,
    appCallAddress: appCallAddress, call: call, leave: leave, isLeaving: isLeaving,
    query: query, param: param, viewAddress: viewAddress, galleryAddress: galleryAddress,
    readText: readText, readJSON: readJSON, forget: forget, sameFile: sameFile, retryImages: retryImages, readOptionalJSON: readOptionalJSON, readBytes: readBytes,
    loadTexts: loadTexts, text: text, pickLanguage: pickLanguage, language: currentLanguage,
    loadApplication: loadApplication, loadColors: loadColors, applyColors: applyColors, guardSheetColors: guardSheetColors, contrast: contrast,
    relativeTime: relativeTime, absoluteDate: absoluteDate, number: number, toMillis: toMillis,
    h: h, image: image, isRemote: isRemote, hasScheme: hasScheme,
    /** Every navigation of the pages goes through here (one place to watch in tests). */
    navigate: function (address, replace) {
      if (replace) global.location.replace(address); else global.location.href = address;
    }
  };
  global.Tarvel = Tarvel;
})(window);
