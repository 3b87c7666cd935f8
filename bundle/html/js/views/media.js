/* Videos and image galleries of "articles.json". */
(function (T, L) {
  "use strict";
  var h = T.h;
  var LOCAL_VIDEO = /\.(mp4|m4v|mov|webm)$/i;

  function loadData() {
    return T.readOptionalJSON("../content/articles.json", { data: {} }).then(function (file) {
      var data = (file && file.data) || {};
      var keep = function (x) { return x && typeof x === "object"; };
      return {
        videos: (Array.isArray(data.videos) ? data.videos : []).filter(keep),
        galleries: (Array.isArray(data.images) ? data.images : []).filter(keep)
      };
    });
  }

  /* ---- videos ---- */

  // Platform videos open in their own app; files that came with the content play in the app.
  function play(video) {
    var id = String(video.videoid || "");
    if (LOCAL_VIDEO.test(id)) { T.call("playVideo", { file: id }); return; }
    if (T.isRemote(id)) { T.call("openexternal", { url: id }); return; }
    var type = String(video.type || "youtube").toLowerCase();
    var url = type.indexOf("vimeo") >= 0 ? "https://vimeo.com/" + encodeURIComponent(id)
      : "https://www.youtube.com/watch?v=" + encodeURIComponent(id);
    T.call("openexternal", { url: url });
  }

  function stats(v) {
    var when = T.relativeTime(v.date);
    var views = Number(v.view) > 0 ? T.number(v.view) + " " + T.text("views") : "";
    return h("p", { class: "meta" }, when ? h("time", { text: when }) : null, views ? h("span", { text: views }) : null);
  }

  function videoCard(v) {
    return h("div", { class: "card card-video" },
      h("button", { type: "button", class: "media video", "aria-label": T.text("play") + ": " + (v.title || ""), onclick: function () { play(v); } },
        T.image(v.preview, "", "wide"), h("span", { class: "play", "aria-hidden": "true" })),
      h("div", { class: "card-body" },
        h("h2", { class: "card-title" }, h("a", { href: T.viewAddress("video", v.id), text: v.title || T.text("videos") })),
        stats(v)));
  }

  L.register("videolist", {
    render: function () {
      return loadData().then(function (d) {
        var root = h("div", { class: "view-videos" }, L.heading(T.text("videos")));
        if (!d.videos.length) root.appendChild(L.emptyList(T.text("videosEmpty")));
        else root.appendChild(L.list(d.videos, videoCard, { label: T.text("videos") }));
        return root;
      });
    }
  });

  L.register("video", {
    render: function (ctx) {
      return loadData().then(function (d) {
        var v = d.videos.filter(function (x) { return String(x.id) === ctx.param || "v" + x.id === ctx.param; })[0];
        if (!v) throw new Error("video " + ctx.param + " is not in the list");
        return h("article", { class: "view-video" },
          h("button", { type: "button", class: "media video", "aria-label": T.text("play"), onclick: function () { play(v); } },
            T.image(v.preview, "", "wide"), h("span", { class: "play", "aria-hidden": "true" })),
          h("div", { class: "article-body" }, h("h1", { text: v.title || T.text("videos") }), stats(v),
            v.caption ? h("p", { class: "lead", text: v.caption }) : null));
      });
    }
  });

  /* ---- galleries ---- */

  function images(g) { return (Array.isArray(g.images) ? g.images : []).filter(function (i) { return i && i.file; }); }

  function galleryCard(g) {
    var list = images(g);
    return h("a", { class: "tile", href: T.galleryAddress(g.id) },
      T.image(list.length ? list[0].file : "", "", "square"),
      h("span", { class: "tile-label" }, h("span", { class: "tile-title", text: g.title || T.text("images") }),
        h("span", { class: "meta", text: String(list.length) })));
  }

  L.register("imagelist", {
    render: function () {
      return loadData().then(function (d) {
        var root = h("div", { class: "view-images" }, L.heading(T.text("images")));
        if (!d.galleries.length) root.appendChild(L.emptyList(T.text("imagesEmpty")));
        else root.appendChild(L.list(d.galleries, galleryCard, { class: "grid", label: T.text("images"), first: 24 }));
        return root;
      });
    }
  });

  /* The gallery (index.html#images/<id>): a grid; a tap enlarges the image. */
  function lightbox(list, start) {
    var index = start;
    var img = h("img", { alt: "" });
    var caption = h("p", { class: "lb-caption" });
    var counter = h("span", { class: "meta" });
    function show(i) {
      index = (i + list.length) % list.length;
      img.src = list[index].file;
      img.alt = list[index].caption || "";
      caption.textContent = list[index].caption || "";
      counter.textContent = (index + 1) + " / " + list.length;
    }
    function close() { document.removeEventListener("keydown", onKey); box.remove(); opener.focus(); }
    function onKey(e) {
      if (e.key === "Escape") close();
      else if (e.key === "ArrowRight") show(index + 1);
      else if (e.key === "ArrowLeft") show(index - 1);
    }
    var opener = document.activeElement;
    var closeBtn = h("button", { type: "button", class: "lb-close", "aria-label": T.text("close"), onclick: close, text: "×" });
    var box = h("div", { class: "lightbox", role: "dialog", "aria-modal": "true", "aria-label": T.text("images") },
      h("div", { class: "lb-bar" }, counter, closeBtn),
      h("figure", null, img, caption),
      list.length > 1 ? h("div", { class: "lb-nav" },
        h("button", { type: "button", class: "btn", onclick: function () { show(index - 1); }, text: T.text("previous") }),
        h("button", { type: "button", class: "btn", onclick: function () { show(index + 1); }, text: T.text("nextImage") })) : null);
    var x0 = null;
    box.addEventListener("touchstart", function (e) { x0 = e.touches[0].clientX; }, { passive: true });
    box.addEventListener("touchend", function (e) {
      if (x0 == null) return;
      var dx = e.changedTouches[0].clientX - x0;
      if (Math.abs(dx) > 40) show(index + (dx < 0 ? 1 : -1));
      x0 = null;
    });
    document.addEventListener("keydown", onKey);
    document.body.appendChild(box);
    show(start);
    closeBtn.focus();
  }

  L.register("gallery", {
    render: function (ctx) {
      return loadData().then(function (d) {
        var chosen = ctx.data ? d.galleries.filter(function (g) { return String(g.id) === ctx.data || "g" + g.id === ctx.data; }) : d.galleries;
        var list = [];
        chosen.forEach(function (g) { list = list.concat(images(g)); });
        var title = chosen.length === 1 ? chosen[0].title || T.text("images") : T.text("images");
        var root = h("div", { class: "view-gallery" }, L.heading(title, list.length ? T.text("enlarge") : null));
        if (!list.length) { root.appendChild(L.emptyList(T.text("galleryEmpty"))); return root; }
        root.appendChild(L.list(list, function (im, i) {
          return h("button", { type: "button", class: "tile", "aria-label": im.caption || T.text("enlarge"), onclick: function () { lightbox(list, i); } },
            T.image(im.file, "", "square"));
        }, { class: "grid", label: title, first: 30 }));
        return root;
      });
    }
  });
})(window.Tarvel, window.Leafdeck);
