/* News: the list of articles, one article, and the articles of one category. */
(function (T, L) {
  "use strict";
  var h = T.h;

  function loadNews() {
    return T.readOptionalJSON("../content/articles.json", { data: {} }).then(function (file) {
      var data = (file && file.data) || {};
      return Array.isArray(data.news) ? data.news.filter(function (a) { return a && typeof a === "object"; }) : [];
    });
  }

  function mainImage(article) {
    return article.images && typeof article.images === "object" ? article.images.main : "";
  }

  function categories(article) {
    var c = article.category;
    if (!Array.isArray(c)) return [];
    return c.map(function (x) { return typeof x === "object" && x ? (x.name || x.title || "") : String(x); })
      .filter(Boolean);
  }

  function meta(article) {
    var when = T.relativeTime(article.date);
    return h("p", { class: "meta" },
      when ? h("time", { datetime: new Date(T.toMillis(article.date)).toISOString(), text: when }) : null,
      article.author ? h("span", { class: "author", text: article.author }) : null);
  }

  function card(article, index) {
    var big = index === 0;
    return h("a", { class: "card" + (big ? " card-big" : " card-row"), href: T.viewAddress("news", article.id) },
      T.image(mainImage(article), "", big ? "wide" : "thumb"),
      h("div", { class: "card-body" },
        h("h2", { class: "card-title", text: article.headline || T.text("article") }),
        big && article.description ? h("p", { class: "teaser", text: article.description }) : null,
        meta(article)));
  }

  function newsList(items, title, emptyTitle) {
    var root = h("div", { class: "view-news" }, L.heading(title));
    if (!items.length) {
      root.appendChild(L.emptyList(emptyTitle || T.text("newsEmpty")));
      return root;
    }
    var cats = {};
    items.forEach(function (a) { categories(a).forEach(function (c) { cats[c] = true; }); });
    var names = Object.keys(cats);
    if (names.length > 1) {
      root.appendChild(h("nav", { class: "chips", "aria-label": T.text("categories") },
        names.map(function (c) { return h("a", { class: "chip", href: "categoryfeed.html?" + T.encode({ view: "categoryfeed", data: c }), text: c }); })));
    }
    root.appendChild(L.list(items, card, { label: title }));
    return root;
  }

  function article(a) {
    var img = mainImage(a);
    return h("article", { class: "view-article" },
      img ? T.image(img, "", "top") : null,
      h("div", { class: "article-body" },
        h("h1", { text: a.headline || T.text("article") }),
        meta(a),
        a.description ? h("p", { class: "lead", text: a.description }) : null,
        h("div", { class: "rich" }, L.safeHTML(a.main)),
        categories(a).length ? h("p", { class: "tags" }, categories(a).map(function (c) { return h("span", { class: "chip", text: c }); })) : null));
  }

  L.register("news", {
    render: function (ctx) {
      return loadNews().then(function (items) {
        if (!ctx.param) return newsList(items, T.text("news"));
        var found = items.filter(function (a) { return String(a.id) === ctx.param; })[0];
        // An article that is not (yet) in the file cannot be shown: the app fetches again.
        if (!found) throw new Error("article " + ctx.param + " is not in the news");
        return article(found);
      });
    }
  });

  L.register("categoryfeed", {
    render: function (ctx) {
      return loadNews().then(function (items) {
        var cat = ctx.param;
        var shown = cat ? items.filter(function (a) { return categories(a).indexOf(cat) >= 0; }) : items;
        return newsList(shown, cat || T.text("news"));
      });
    }
  });

  L.news = { load: loadNews, card: card, mainImage: mainImage };
})(window.Tarvel, window.Leafdeck);
