/* Leafdeck: the deck of views behind index.html and the other page files.
 * A view registers a render function; the deck tells the app when the page starts and when it
 * has rendered, reports unreadable content, and gives the views shared building blocks. */
(function (global) {
  "use strict";
  var T = global.Tarvel;
  var h = T.h;
  var views = {};

  function register(name, view) { views[name] = view; }

  // The scripts that draw each view and the page files it reads: both load at once, side by side.
  var ARTICLES = "../content/articles.json";
  var SOCIAL = "../content/social.json";
  var DECK = {
    home: [["views/news.js", "views/info.js"], [ARTICLES]],
    news: [["views/news.js"], [ARTICLES]],
    categoryfeed: [["views/news.js"], [ARTICLES]],
    social: [["views/social.js"], [SOCIAL]],
    newsfeed: [["views/social.js"], [SOCIAL]],
    legacynewsfeed: [["views/social.js"], [SOCIAL]],
    videolist: [["views/media.js"], [ARTICLES]],
    video: [["views/media.js"], [ARTICLES]],
    imagelist: [["views/media.js"], [ARTICLES]],
    gallery: [["views/media.js"], [ARTICLES]],
    newsstand: [["views/newsstand.js"], ["../magazines/data.json", "../magazines/local.json"]],
    "magazine.html": [["views/newsstand.js"], []],
    downloads: [["views/downloads.js"], ["../content/downloads.json"]],
    user: [["views/account.js"], ["../user.json"]],
    userlogin: [["views/account.js"], ["../user.json"]],
    userregister: [["views/account.js"], []],
    username: [["views/account.js"], ["../user.json"]],
    members: [["views/account.js"], ["../user.json"]],
    messagecenter: [["views/messagecenter.js"], []],
    profile: [["views/info.js"], []],
    legal: [["views/info.js"], []],
    rules: [["views/info.js"], []],
    tutorial: [["views/info.js"], []],
    offline: [["views/info.js"], []]
  };
  var here = document.currentScript ? document.currentScript.src : "js/leafdeck.js";

  function loadScript(path) {
    return new Promise(function (resolve, reject) {
      var s = document.createElement("script");
      s.src = new URL(path, here).href;
      s.async = false; // in the given order
      s.onload = resolve;
      s.onerror = function () { reject(new Error(path + " cannot be loaded")); };
      document.head.appendChild(s);
    });
  }

  /** Loads what a view needs; a view already registered (a page that ships it) loads nothing. */
  function prepare(name) {
    var entry = Object.prototype.hasOwnProperty.call(DECK, name) ? DECK[name] : [[], []];
    entry[1].forEach(function (f) { T.readJSON(f).catch(function () {}); });
    if (views[name]) return Promise.resolve();
    return Promise.all(entry[0].map(loadScript));
  }

  /** Which view this page shows: fixed by the page file, the gallery hash, or the query. */
  function route() {
    var fixed = document.body.getAttribute("data-view");
    var q = T.query();
    var hash = global.location.hash || "";
    if (/^#images/i.test(hash)) {
      return { view: "gallery", data: decodeURIComponent(hash.replace(/^#images\/?/i, "")) };
    }
    if (fixed) return { view: fixed, data: q ? q.data : "" };
    return q || { view: "home", data: "" };
  }

  function mount(node) {
    var main = document.getElementById("page");
    main.textContent = "";
    main.appendChild(node);
    main.removeAttribute("aria-busy");
  }

  /* ---- states ---- */

  function empty(title, message, extra) {
    return h("section", { class: "state", role: "status" },
      h("div", { class: "state-icon", "aria-hidden": "true" }),
      h("h2", { text: title }),
      message ? h("p", { text: message }) : null,
      extra || null);
  }

  // The way back, where there is one (a tab's first page has none).
  function backButton() {
    return global.history.length > 1
      ? h("button", { type: "button", class: "btn btn-quiet", onclick: function () { global.history.back(); }, text: T.text("back") })
      : null;
  }

  function errorState(message) {
    return empty(T.text("oops"), message || T.text("articleerror"), h("div", { class: "actions" },
      h("button", { type: "button", class: "btn", onclick: function () { global.location.reload(); }, text: T.text("retry") }),
      backButton()));
  }

  // The app says when its servers cannot be reached; until then the web view's own idea counts.
  var appOnline = null;

  function isOnline() { return appOnline !== null ? appOnline : global.navigator.onLine !== false; }

  /** The note of an empty list: offline it says so; online the content is on its way. */
  function emptyList(title) {
    return empty(title, T.text(isOnline() ? "contentUpdating" : "offlineEmpty"));
  }

  /** The app's connectivity changed (or the page came up while it is offline). */
  function setOnline(online) {
    var changed = appOnline !== !!online;
    appOnline = !!online;
    return changed ? refresh([]) : Promise.resolve(false);
  }

  function heading(title, sub) {
    return h("header", { class: "page-head" }, h("h1", { text: title }), sub ? h("p", { class: "sub", text: sub }) : null);
  }

  /* ---- long lists: the first screen at once, the rest as the user scrolls ---- */

  function list(items, renderItem, options) {
    options = options || {};
    var first = options.first || 12;
    var chunk = options.chunk || 30;
    var ul = h("ul", { class: options.class || "cards", "aria-label": options.label || null });
    var shown = 0;
    function more() {
      var end = Math.min(items.length, shown + (shown ? chunk : first));
      var frag = document.createDocumentFragment();
      for (; shown < end; shown++) frag.appendChild(h("li", null, renderItem(items[shown], shown)));
      ul.appendChild(frag);
      if (shown >= items.length && sentinel.parentNode) sentinel.parentNode.removeChild(sentinel);
    }
    var sentinel = h("button", { type: "button", class: "btn more", onclick: more, text: T.text("readMore") });
    more();
    var wrap = h("div", { class: "list" }, ul, shown < items.length ? sentinel : null);
    // A refresh shows as many entries as were shown before, so the page keeps its place.
    wrap.tvkShown = function () { return shown; };
    wrap.tvkMore = function () { if (shown < items.length) more(); return shown < items.length; };
    if (shown < items.length && "IntersectionObserver" in global) {
      var io = new IntersectionObserver(function (entries) {
        if (entries.some(function (e) { return e.isIntersecting; })) more();
        if (shown >= items.length) io.disconnect();
      }, { rootMargin: "600px" });
      io.observe(sentinel);
    }
    return wrap;
  }

  /* ---- article bodies: only harmless markup reaches the page ---- */

  var ALLOWED = {
    P: 1, BR: 1, B: 1, STRONG: 1, I: 1, EM: 1, U: 1, A: 1, IMG: 1, UL: 1, OL: 1, LI: 1, H2: 1, H3: 1, H4: 1,
    BLOCKQUOTE: 1, FIGURE: 1, FIGCAPTION: 1, SPAN: 1, DIV: 1, SMALL: 1, SUB: 1, SUP: 1, HR: 1,
    TABLE: 1, THEAD: 1, TBODY: 1, TR: 1, TD: 1, TH: 1
  };
  var DROP = { SCRIPT: 1, STYLE: 1, IFRAME: 1, OBJECT: 1, EMBED: 1, FORM: 1, INPUT: 1, BUTTON: 1, TEXTAREA: 1, SELECT: 1, LINK: 1, META: 1, SVG: 1, MATH: 1, TEMPLATE: 1 };

  // Schemes that would run or read something inside the page; the app has the final word on the rest.
  var PAGE_SCHEMES = /^(javascript|vbscript|data|blob|file|filesystem|about):/i;

  function safeURL(url, forImage) {
    url = String(url || "").trim();
    if (/^https?:\/\//i.test(url)) return url;
    if (url.slice(0, 2) === "//") return null;
    // Another app's address (a store's rating link, a deep link): a link may hand it to the app.
    if (T.hasScheme(url)) return forImage || PAGE_SCHEMES.test(url) ? null : url;
    if (forImage || /^(\.\.\/|index\.html|[\w-]+\.html)/i.test(url)) return url;
    return null;
  }

  function clean(node, out) {
    Array.prototype.forEach.call(node.childNodes, function (child) {
      if (child.nodeType === 3) { out.appendChild(document.createTextNode(child.nodeValue)); return; }
      if (child.nodeType !== 1 || DROP[child.tagName]) return;
      var tag = child.tagName === "H1" ? "H2" : child.tagName;
      if (!ALLOWED[tag]) { clean(child, out); return; }
      var el = document.createElement(tag);
      if (tag === "A") {
        var href = safeURL(child.getAttribute("href"));
        if (href) el.setAttribute("href", href);
      } else if (tag === "IMG") {
        var src = safeURL(child.getAttribute("src"), true);
        if (!src) return;
        var img = T.image(src, child.getAttribute("alt") || "", "inline");
        out.appendChild(img);
        return;
      }
      clean(child, el);
      out.appendChild(el);
    });
    return out;
  }

  function safeHTML(html) {
    var doc = new DOMParser().parseFromString("<body>" + String(html || "") + "</body>", "text/html");
    return clean(doc.body, document.createDocumentFragment());
  }

  /* ---- links: remote ones open outside the app ---- */

  function onLinkClick(event) {
    var a = event.target.closest && event.target.closest("a[href]");
    if (!a || event.defaultPrevented) return;
    var href = a.getAttribute("href");
    if (T.hasScheme(href) && !PAGE_SCHEMES.test(href)) {
      event.preventDefault();
      T.call("openexternal", { url: href });
    }
  }

  /* ---- start ---- */

  var started = false;
  var current = null; // the view on screen and what it was rendered from

  function reads(name) {
    return Object.prototype.hasOwnProperty.call(DECK, name) ? DECK[name][1] : [];
  }

  function renderView(r, app) {
    var view = views[r.view];
    if (!view) return empty(T.text("notFound"), null);
    current = { route: r, ctx: { view: r.view, data: r.data, param: T.param(r.data), app: app } };
    return view.render(current.ctx);
  }

  function listsIn(root) { return Array.prototype.slice.call(root.querySelectorAll(".list")); }

  // The new content replaces the old where the user left it: as many list entries shown as
  // before, the same scroll position; what lies outside the page (an enlarged image) stays.
  function swap(node) {
    var main = document.getElementById("page");
    var before = listsIn(main).map(function (l) { return l.tvkShown ? l.tvkShown() : 0; });
    var x = global.scrollX, y = global.scrollY;
    mount(node);
    listsIn(main).forEach(function (l, i) {
      while (l.tvkMore && l.tvkShown() < (before[i] || 0) && l.tvkMore()) { /* shows the next chunk */ }
    });
    global.scrollTo(x, y);
  }

  var refreshing = null;
  var again = false;

  /** The app rewrote page files (addresses relative to this page): the view shows them. */
  function refresh(files) {
    files = Array.isArray(files) ? files.map(String) : [];
    T.forget(files);
    T.retryImages();
    if (!current || !views[current.route.view]) return Promise.resolve(false);
    var mine = reads(current.route.view);
    if (!mine.length) return Promise.resolve(false);
    if (files.length && !files.some(function (f) { return mine.some(function (m) { return T.sameFile(f, m); }); })) {
      return Promise.resolve(false);
    }
    if (refreshing) { again = true; return refreshing; }
    refreshing = Promise.resolve().then(function () {
      return views[current.route.view].render(current.ctx);
    }).then(function (node) {
      swap(node);
      document.documentElement.setAttribute("data-refreshed", String(Number(document.documentElement.getAttribute("data-refreshed") || 0) + 1));
      return true;
    }, function (error) {
      // What is on screen stays; the next rewrite tries again.
      if (global.console) console.warn("page content cannot be refreshed:", error && error.message);
      return false;
    }).then(function (done) {
      refreshing = null;
      if (again) { again = false; return refresh([]); }
      return done;
    });
    return refreshing;
  }

  function start() {
    if (started) return Promise.resolve();
    started = true;
    if (global.performance && performance.mark) performance.mark("tvk-start");
    var r = route();
    T.call(r.view === "home" ? "waitLoadingHome" : "waitLoading");
    document.addEventListener("click", onLinkClick);
    // Empty lists say whether the app is offline: they are drawn again when that changes.
    global.addEventListener("online", function () { refresh([]); });
    global.addEventListener("offline", function () { refresh([]); });
    return Promise.all([T.loadTexts(), T.loadColors(), prepare(r.view)]).then(function () {
      return T.loadApplication();
    }).then(function (app) {
      return renderView(r, app);
    }).then(function (node) {
      mount(node);
      finish(false);
    }, function (error) {
      // Content that cannot be read: the app retries its data run and offers a reload.
      if (global.console) console.warn("page content cannot be read:", error && error.message);
      mount(errorState());
      finish(true);
    });
  }

  function finish(failed) {
    document.documentElement.setAttribute("data-rendered", failed ? "error" : "ok");
    if (global.performance && performance.mark) performance.mark("tvk-rendered");
    T.call("loadingComplete");
    if (failed) T.call("articleError");
  }

  global.Leafdeck = {
    register: register, start: start, route: route,
    empty: empty, emptyList: emptyList, errorState: errorState, backButton: backButton, heading: heading, refresh: refresh, setOnline: setOnline, isOnline: isOnline, list: list, safeHTML: safeHTML,
    views: views
  };

  document.addEventListener("DOMContentLoaded", function () {
    if (document.body.hasAttribute("data-manual-start")) return;
    start();
  });
})(window);
