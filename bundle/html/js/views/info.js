/* Home, profile, legal texts, rules, tutorial and the offline stand-in for remote pages. */
(function (global, T, L) {
  "use strict";
  var h = T.h;

  function application(app) { return (app && typeof app.application === "object" && app.application) || {}; }
  function product(app) { return (app && typeof app.product === "object" && app.product) || {}; }
  function productName(app) { return String(product(app).name || application(app).name || ""); }
  function packshot(app) {
    var p = product(app).packshot;
    return typeof p === "string" && p ? "../content/images/" + p.split("/").pop() : "";
  }

  function launch(app) {
    var a = application(app);
    var t = T.toMillis(a.launchdate);
    if (!isFinite(t) || t <= 0) return null;
    var days = Math.ceil((t - Date.now()) / 86400000);
    if (days <= 0) return h("p", { class: "badge", text: T.text("outNow") });
    return h("p", { class: "badge" }, T.text("comingSoon") + " · ", h("time", { datetime: new Date(t).toISOString(), text: T.absoluteDate(t) }),
      " (" + days + (days === 1 ? " day" : " days") + ")");
  }

  function hero(app) {
    var name = productName(app);
    return h("section", { class: "hero" },
      packshot(app) ? T.image(packshot(app), name, "packshot") : null,
      h("div", { class: "hero-text" }, h("h1", { text: name || T.text("home") }), launch(app)));
  }

  var TILES = [["news", "news"], ["videolist", "videos"], ["imagelist", "images"], ["newsstand", "newsstand"]];

  function configuredViews(app) {
    var names = {};
    var v = app.views || {};
    [].concat(Array.isArray(v.main) ? v.main : [], Array.isArray(v.sub) ? v.sub : []).forEach(function (e) {
      if (e && typeof e.data === "string") names[e.data.split("|")[0]] = true;
    });
    return names;
  }

  L.register("home", {
    render: function (ctx) {
      return L.news.load().then(function (news) {
        var root = h("div", { class: "view-home" }, hero(ctx.app));
        var shown = configuredViews(ctx.app);
        var tiles = TILES.filter(function (t) { return shown[t[0]]; });
        if (tiles.length) {
          root.appendChild(h("nav", { class: "quick", "aria-label": T.text("home") }, tiles.map(function (t) {
            return h("button", { type: "button", class: "quick-tile", text: T.text(t[1]),
              onclick: function () { T.call("viewnavigation", { id: t[0] }); } });
          })));
        }
        root.appendChild(h("h2", { class: "section-title", text: T.text("latest") }));
        if (!news.length) root.appendChild(L.emptyList(T.text("newsEmpty")));
        else root.appendChild(h("ul", { class: "cards" }, news.slice(0, 3).map(function (a, i) { return h("li", null, L.news.card(a, i)); })));
        return root;
      });
    }
  });

  L.register("profile", {
    render: function (ctx) {
      var p = product(ctx.app);
      var icons = (Array.isArray(p.plattforms) ? p.plattforms : []).filter(function (x) { return x && x.icon; });
      var text = p.description || application(ctx.app).description;
      return h("div", { class: "view-profile" }, hero(ctx.app),
        text ? h("section", { class: "panel rich" }, L.safeHTML(text)) : null,
        icons.length ? h("ul", { class: "platforms", "aria-label": T.text("platforms") }, icons.map(function (x) {
          return h("li", null, T.image("../content/images/icon/" + String(x.icon).split("/").pop(), String(x.name || x.title || "platform"), "icon"));
        })) : null);
    }
  });

  function richText(text) {
    text = String(text || "");
    if (/<[a-z][\s\S]*>/i.test(text)) return L.safeHTML(text);
    return text.split(/\n{2,}/).map(function (p) { return h("p", { text: p }); });
  }

  function legalLinks(a) {
    var links = [["privacy", a.privacy || a.privacyurl], ["terms", a.terms || a.termsurl]].filter(function (l) { return T.isRemote(l[1]); });
    return links.length ? h("p", { class: "links" }, links.map(function (l) { return h("a", { class: "btn btn-quiet", href: l[1], text: T.text(l[0]) }); })) : null;
  }

  L.register("legal", {
    render: function (ctx) {
      var a = application(ctx.app);
      var root = h("div", { class: "view-legal" }, L.heading(T.text("legal"), productName(ctx.app) || null));
      if (!a.legal) root.appendChild(L.empty(T.text("noLegal"), null));
      else root.appendChild(h("section", { class: "panel rich" }, richText(a.legal)));
      root.appendChild(h("p", null, legalLinks(a), h("a", { class: "btn-link", href: "rules.html", text: T.text("rules") })));
      return root;
    }
  });

  L.register("rules", {
    render: function (ctx) {
      var a = application(ctx.app);
      var text = a.rules || a.legal;
      var root = h("div", { class: "view-legal" }, L.heading(T.text("rules"), productName(ctx.app) || null));
      root.appendChild(text ? h("section", { class: "panel rich" }, richText(text)) : L.empty(T.text("noLegal"), null));
      return root;
    }
  });

  L.register("tutorial", {
    render: function () {
      var steps = [0, 1, 2].map(function (i) { return { title: T.text("tutHeadline" + i), text: T.text("tutText" + i) }; });
      var at = 0;
      var title = h("h1", { id: "tut-title" });
      var body = h("p", { class: "lead" });
      var dots = h("ol", { class: "dots", "aria-label": T.text("page") }, steps.map(function (s, i) { return h("li", { "aria-label": String(i + 1) }); }));
      var next = h("button", { type: "button", class: "btn btn-wide" });
      function show(i) {
        at = i;
        title.textContent = steps[i].title;
        body.textContent = steps[i].text.trim();
        next.textContent = i < steps.length - 1 ? T.text("next") : T.text("go");
        Array.prototype.forEach.call(dots.children, function (d, j) {
          d.className = j === i ? "on" : "";
          if (j === i) d.setAttribute("aria-current", "step"); else d.removeAttribute("aria-current");
        });
      }
      next.addEventListener("click", function () {
        if (at < steps.length - 1) show(at + 1);
        else T.call("maintabnavigation", { id: "0" });
      });
      show(0);
      return h("section", { class: "view-tutorial", "aria-labelledby": "tut-title" }, h("div", { class: "tut-art", "aria-hidden": "true" }), title, body, dots, next);
    }
  });

  /* A remote page: shown when the device is online, a friendly note with a retry when not. */
  var LEAVE_GIVES_UP_MS = 5000;
  L.register("offline", {
    render: function (ctx) {
      var url = ctx.param;
      var remote = T.isRemote(url);
      function go() {
        if (remote && global.navigator.onLine !== false) { T.leave(url); return true; }
        return false;
      }
      if (!remote) return L.empty(T.text("notFound"), null);
      function offlineNote(retry) {
        var note = L.empty(T.text("offline"), T.text("nointernet"),
          h("button", { type: "button", class: "btn", text: T.text("retry"), onclick: function () { if (!retry()) note.classList.add("shake"); } }));
        return h("div", { class: "view-offline" }, h("h1", { class: "visually-hidden", text: T.text("offline") }), note);
      }
      if (go()) {
        // Online by the device's account, yet the server may not answer: the app then cancels
        // the load and this page stays. A page still here after a while says so and can retry
        // (a fresh page, since this one is already leaving).
        var wait = L.empty(T.text("wait"), null);
        global.setTimeout(function () {
          if (wait.parentNode) wait.parentNode.replaceChild(offlineNote(function () { global.location.reload(); return true; }), wait);
        }, LEAVE_GIVES_UP_MS);
        return wait;
      }
      global.addEventListener("online", go);
      return offlineNote(go);
    }
  });
})(window, window.Tarvel, window.Leafdeck);
