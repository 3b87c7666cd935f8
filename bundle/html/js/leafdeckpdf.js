/* The magazine reader: an issue of "../magazines/<issueid>/", a PDF shown page by page with
 * the vendored pdf.js; an issue of another format opens its own start page. */
(function (global, T, L) {
  "use strict";
  var h = T.h;
  var here = document.currentScript ? document.currentScript.src : global.location.href;
  var vendor = new URL("vendor/pdfjs/", here).href;

  function issueFolder(id) { return "../magazines/" + encodeURIComponent(id) + "/"; }

  function loadPdfjs() {
    return import(vendor + "pdf.min.mjs").then(function (pdfjs) {
      pdfjs.GlobalWorkerOptions.workerSrc = vendor + "pdf.worker.min.mjs";
      return pdfjs;
    });
  }

  function Reader(pdf, title) {
    this.pdf = pdf;
    this.page = 1;
    this.full = false;
    this.rendering = null;
    this.canvas = h("canvas", { role: "img", "aria-label": title });
    this.counter = h("span", { class: "meta", "aria-live": "polite" });
    this.prev = h("button", { type: "button", class: "btn btn-quiet", text: "‹", "aria-label": T.text("previous") });
    this.next = h("button", { type: "button", class: "btn btn-quiet", text: "›", "aria-label": T.text("nextImage") });
    this.size = h("button", { type: "button", class: "btn btn-quiet", "aria-pressed": "false", text: T.text("fullscreen") });
    this.stage = h("div", { class: "reader-stage" }, this.canvas);
    var self = this;
    this.prev.addEventListener("click", function () { self.go(self.page - 1); });
    this.next.addEventListener("click", function () { self.go(self.page + 1); });
    this.size.addEventListener("click", function () { self.toggleFull(); });
    this.root = h("div", { class: "reader" },
      h("div", { class: "reader-bar" }, this.prev, this.counter, this.next, this.size),
      h("h1", { class: "visually-hidden", text: title }),
      this.stage);
    var x0 = null;
    this.stage.addEventListener("touchstart", function (e) { x0 = e.touches.length === 1 ? e.touches[0].clientX : null; }, { passive: true });
    this.stage.addEventListener("touchend", function (e) {
      if (x0 == null) return;
      var dx = e.changedTouches[0].clientX - x0;
      if (Math.abs(dx) > 50) self.go(self.page + (dx < 0 ? 1 : -1));
      x0 = null;
    });
    document.addEventListener("keydown", function (e) {
      if (e.key === "ArrowRight") self.go(self.page + 1);
      if (e.key === "ArrowLeft") self.go(self.page - 1);
    });
    global.addEventListener("resize", function () { self.go(self.page); });
  }

  Reader.prototype.toggleFull = function () {
    this.full = !this.full;
    this.size.setAttribute("aria-pressed", String(this.full));
    this.size.textContent = this.full ? T.text("exitFullscreen") : T.text("fullscreen");
    T.call("magazineResize", { fullsize: this.full });
  };

  /** Renders page n (clamped) to fit the width of the stage, sharp on dense screens. */
  Reader.prototype.go = function (n) {
    var self = this;
    n = Math.max(1, Math.min(this.pdf.numPages, n));
    this.page = n;
    this.counter.textContent = T.text("page") + " " + n + " " + T.text("of") + " " + this.pdf.numPages;
    this.prev.disabled = n <= 1;
    this.next.disabled = n >= this.pdf.numPages;
    if (this.rendering) this.rendering.cancel();
    return this.pdf.getPage(n).then(function (page) {
      var base = page.getViewport({ scale: 1 });
      var width = Math.max(200, (self.stage.clientWidth || global.innerWidth) - 16);
      var ratio = global.devicePixelRatio || 1;
      var viewport = page.getViewport({ scale: width / base.width * ratio });
      self.canvas.width = Math.floor(viewport.width);
      self.canvas.height = Math.floor(viewport.height);
      self.canvas.style.width = Math.floor(viewport.width / ratio) + "px";
      self.rendering = page.render({ canvas: self.canvas, canvasContext: self.canvas.getContext("2d"), viewport: viewport });
      return self.rendering.promise.then(function () {
        self.rendering = null;
        self.canvas.setAttribute("data-page", String(n));
      }, function (e) {
        if (e && e.name === "RenderingCancelledException") return;
        throw e;
      });
    });
  };

  function openPdf(folder, title) {
    return Promise.all([T.readBytes(folder + "magazine.pdf"), loadPdfjs()]).then(function (r) {
      var task = r[1].getDocument({ data: r[0], isEvalSupported: false, standardFontDataUrl: vendor + "standard_fonts/" });
      return task.promise;
    }).then(function (pdf) {
      var reader = new Reader(pdf, title);
      L.reader = reader;
      return reader.go(1).then(function () { return reader.root; });
    });
  }

  L.register("magazine", {
    render: function (ctx) {
      var id = ctx.param;
      if (!id) return L.empty(T.text("issuesEmpty"), null);
      var folder = issueFolder(id);
      return Promise.all([
        T.readOptionalJSON(folder + "data.json", {}),
        T.readOptionalJSON("../magazines/local.json", {})
      ]).then(function (r) {
        var details = r[0] && typeof r[0] === "object" ? r[0] : {};
        var record = (r[1] && r[1][id]) || {};
        var title = String(details.name || record.name || id);
        var format = String(details.format || record.format || "pdf").toLowerCase();
        if (format !== "pdf") {
          var start = String(details.start || "index.html");
          if (/^[\w][\w./-]*$/.test(start) && start.indexOf("..") < 0) {
            // An issue folder without its start page (a broken archive) says so instead of
            // leaving for a page that is not there.
            return T.readText(folder + start).then(function () {
              T.leave(folder + start);
              return L.empty(title, T.text("wait"));
            }, function () {
              return L.empty(title, T.text("issueMissing"), L.backButton());
            });
          }
        }
        return openPdf(folder, title);
      });
    }
  });
})(window, window.Tarvel, window.Leafdeck);
