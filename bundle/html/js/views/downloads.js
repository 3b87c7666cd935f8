/* Downloads: music, ringtones and images of "../content/downloads.json". */
(function (T, L) {
  "use strict";
  var h = T.h;

  function arr(x) { return Array.isArray(x) ? x.filter(function (i) { return i && typeof i === "object"; }) : []; }

  function picture(item) {
    var m = arr(item.mediaitems)[0];
    return m ? m.image || "" : "";
  }

  // The item's remote address: the member that names the file to fetch.
  function address(item) {
    var candidates = [item.file, item.url, item.downloadurl, item.path];
    for (var i = 0; i < candidates.length; i++) if (T.isRemote(candidates[i])) return candidates[i];
    return "";
  }

  function title(x) { return String(x.name || x.title || x.label || ""); }

  function kind(url) {
    if (/\.mp3$/i.test(url)) return "♪";
    if (/\.ogg$/i.test(url)) return "☎";
    return "";
  }

  function itemRow(item) {
    var url = address(item);
    return h("div", { class: "dl-item" },
      T.image(picture(item), "", "thumb"),
      h("div", { class: "card-body" },
        h("h3", { class: "card-title", text: title(item) || T.text("download") }),
        item.description ? h("p", { class: "teaser", text: String(item.description) }) : null),
      url ? h("button", { type: "button", class: "btn", "aria-label": T.text("download") + " " + title(item),
        onclick: function () { T.call("downloadItem", { path: url }); } }, kind(url) ? h("span", { "aria-hidden": "true", text: kind(url) + " " }) : null, T.text("download")) : null);
  }

  L.register("downloads", {
    render: function () {
      return T.readOptionalJSON("../content/downloads.json", {}).then(function (doc) {
        var cats = arr(doc && doc.downloadcategories);
        var root = h("div", { class: "view-downloads" }, L.heading(T.text("downloads")));
        if (!cats.length) { root.appendChild(L.emptyList(T.text("downloadsEmpty"))); return root; }
        cats.forEach(function (c) {
          var items = arr(c.downloaditems);
          root.appendChild(h("section", { class: "dl-cat" },
            h("div", { class: "dl-head" }, picture(c) ? T.image(picture(c), "", "dl-pic") : null,
              h("h2", { text: title(c) || T.text("downloads") })),
            items.length ? h("ul", { class: "dl-list" }, items.map(function (i) { return h("li", null, itemRow(i)); }))
              : h("p", { class: "meta", text: T.text("downloadsEmpty") })));
        });
        return root;
      });
    }
  });
})(window.Tarvel, window.Leafdeck);
