/* The social feed: posts of the feeds with their media, and articles mixed in. */
(function (T, L) {
  "use strict";
  var h = T.h;

  function loadSocial() {
    return T.readOptionalJSON("../content/social.json", {}).then(function (file) {
      file = file && typeof file === "object" ? file : {};
      var feeds = {};
      (Array.isArray(file.feeds) ? file.feeds : []).forEach(function (f) { if (f) feeds[String(f.id)] = f; });
      var items = (Array.isArray(file.items) ? file.items : []).filter(function (i) { return i && typeof i === "object"; });
      return { feeds: feeds, items: items };
    });
  }

  function isArticle(item) { return Number(item.feedID) === -1; }

  // Posts link to their network; mixed-in articles to the article view of this page set.
  function itemLink(item) {
    var url = String(item.url || "");
    if (!url) return null;
    if (T.isRemote(url)) return url;
    return /^index\.html\?/.test(url) ? url : null;
  }

  function linkify(text) {
    var parts = String(text || "").split(/(https?:\/\/[^\s<>"]+)/g);
    return parts.map(function (p, i) {
      return i % 2 ? h("a", { href: p, text: p.replace(/^https?:\/\//, "") }) : p;
    });
  }

  function media(m) {
    if (!m || typeof m !== "object") return null;
    if (m.type === "VID") {
      var target = m.url;
      return h("button", { type: "button", class: "media video", "aria-label": T.text("play"),
        onclick: function () { if (T.isRemote(target)) T.call("openexternal", { url: target }); } },
        T.image(m.preview, "", "wide"), h("span", { class: "play", "aria-hidden": "true" }));
    }
    if (m.type === "IMG") {
      return h("div", { class: "media" }, T.image(m.url, "", "wide"));
    }
    return null;
  }

  function post(item, feeds, withMedia) {
    var feed = feeds[String(item.feedID)] || {};
    var name = isArticle(item) ? T.text("news") : (feed.name || feed.slug || T.text("social"));
    var link = itemLink(item);
    var when = T.relativeTime(item.posted);
    return h("article", { class: "post" + (isArticle(item) ? " post-article" : "") },
      h("header", { class: "post-head" },
        h("span", { class: "avatar", "aria-hidden": "true", text: name.charAt(0).toUpperCase() }),
        h("div", null, h("h2", { class: "post-name", text: name }),
          when ? h("time", { class: "meta", datetime: new Date(T.toMillis(item.posted)).toISOString(), text: when }) : null)),
      h("p", { class: "post-text" }, linkify(item.text)),
      withMedia && Array.isArray(item.media) ? item.media.map(function (m) { return media(m); }) : null,
      link ? h("a", { class: "post-link", href: link, text: isArticle(item) ? T.text("readMore") : T.text("openLink") }) : null);
  }

  function feedView(title, withMedia) {
    return function () {
      return loadSocial().then(function (s) {
        var root = h("div", { class: "view-social" }, L.heading(title));
        if (!s.items.length) root.appendChild(L.emptyList(T.text("feedEmpty")));
        else root.appendChild(L.list(s.items, function (i) { return post(i, s.feeds, withMedia); }, { class: "posts", label: title, first: 8 }));
        return root;
      });
    };
  }

  L.register("social", { render: function () { return feedView(T.text("social"), true)(); } });
  L.register("newsfeed", { render: function () { return feedView(T.text("newsfeed"), true)(); } });
  L.register("legacynewsfeed", { render: function () { return feedView(T.text("newsfeed"), false)(); } });
})(window.Tarvel, window.Leafdeck);
