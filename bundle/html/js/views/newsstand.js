/* The newsstand: issues of "../magazines/data.json"; those of "local.json" are on the device. */
(function (T, L) {
  "use strict";
  var h = T.h;

  function active(issue) { return issue.isactive === 1 || issue.isactive === "1" || issue.isactive === true; }

  function load() {
    return Promise.all([
      T.readOptionalJSON("../magazines/data.json", {}),
      T.readOptionalJSON("../magazines/local.json", {})
    ]).then(function (r) {
      var stand = r[0] && r[0].newsstand;
      var issues = stand && Array.isArray(stand.issues) ? stand.issues : [];
      var local = r[1] && typeof r[1] === "object" && !Array.isArray(r[1]) ? r[1] : {};
      var seen = {};
      var list = issues.filter(function (i) { return i && i.issueid != null && active(i); }).map(function (i) {
        seen[String(i.issueid)] = true;
        return { issue: i, local: Object.prototype.hasOwnProperty.call(local, String(i.issueid)) };
      });
      // Issues on the device stay readable when the newsstand no longer lists them.
      Object.keys(local).forEach(function (id) {
        if (!seen[id] && local[id] && typeof local[id] === "object") list.push({ issue: local[id], local: true });
      });
      return list;
    });
  }

  function name(issue) { return String(issue.name || issue.title || issue.issueid); }

  function cover(issue) { return "../content/images/covers/" + encodeURIComponent(String(issue.issueid)) + ".jpg"; }

  function readAddress(issue) {
    return "magazine.html?" + T.encode({ view: "magazine.html", data: String(issue.issueid) });
  }

  function issueCard(entry) {
    var i = entry.issue;
    var actions = entry.local ? [
      h("a", { class: "btn", href: readAddress(i), text: T.text("read") }),
      h("button", { type: "button", class: "btn btn-quiet", "aria-label": T.text("delete") + " " + name(i), text: T.text("delete"),
        onclick: function () { T.call("deleteMagazine", { name: name(i), issueid: String(i.issueid) }); } })
    ] : [
      h("button", { type: "button", class: "btn", "aria-label": T.text("download") + " " + name(i), text: T.text("download"),
        onclick: function () { T.call("downloadMagazine", { name: name(i), issueid: String(i.issueid), payload: i }); } })
    ];
    return h("div", { class: "issue" + (entry.local ? " on-device" : "") },
      T.image(cover(i), "", "cover"),
      h("div", { class: "issue-body" },
        h("h2", { class: "card-title", text: name(i) }),
        i.description ? h("p", { class: "teaser", text: String(i.description) }) : null,
        entry.local ? h("p", { class: "badge", text: T.text("onDevice") }) : null,
        h("div", { class: "actions" }, actions)));
  }

  L.register("newsstand", {
    render: function () {
      return load().then(function (list) {
        var root = h("div", { class: "view-newsstand" }, L.heading(T.text("newsstand")));
        if (!list.length) root.appendChild(L.emptyList(T.text("issuesEmpty")));
        else root.appendChild(L.list(list, issueCard, { class: "issues", label: T.text("newsstand") }));
        return root;
      });
    }
  });

  // The app asks for "magazine.html" as a view name: the reader is its own page.
  L.register("magazine.html", {
    render: function (ctx) {
      T.leave("magazine.html?" + T.encode({ view: "magazine.html", data: ctx.data }));
      return L.empty(T.text("newsstand"), null);
    }
  });
})(window.Tarvel, window.Leafdeck);
