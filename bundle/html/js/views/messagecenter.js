/* The message center: one switch per notification topic. The app answers "requestTopicStates"
 * by calling MessageCenterController.instance().initialSettings(json) or .notAuthed(). */
(function (global, T, L) {
  "use strict";
  var h = T.h;

  function MessageCenterController() {
    this.states = null;
    this.authed = null;
    this.labels = {};
    this.root = null;
  }

  MessageCenterController.prototype.initialSettings = function (json) {
    var states = json;
    if (typeof json === "string") {
      try { states = JSON.parse(json); } catch (e) { states = null; }
    }
    this.authed = true;
    this.states = states && typeof states === "object" && !Array.isArray(states) ? states : {};
    this.render();
  };

  MessageCenterController.prototype.notAuthed = function () {
    this.authed = false;
    this.render();
  };

  MessageCenterController.prototype.render = function () {
    if (!this.root) return;
    var self = this;
    this.root.textContent = "";
    if (this.authed === null) {
      this.root.appendChild(h("p", { class: "meta", role: "status", text: T.text("checkingTopics") }));
      return;
    }
    if (!this.authed) {
      this.root.appendChild(L.empty(T.text("notAuthed"), null,
        h("button", { type: "button", class: "btn", text: T.text("openSettings"), onclick: function () { T.call("openNotificationSettings"); } })));
      return;
    }
    var names = Object.keys(this.states);
    if (!names.length) { this.root.appendChild(L.empty(T.text("topicsEmpty"), null)); return; }
    this.root.appendChild(h("ul", { class: "switches" }, names.map(function (name, i) {
      var id = "topic" + i;
      var input = h("input", { id: id, type: "checkbox", role: "switch", "data-topic": name, checked: self.states[name] === true });
      input.addEventListener("change", function () {
        self.states[name] = input.checked;
        var data = {};
        data[name] = input.checked;
        T.call("updateTopicStates", { data: data });
      });
      return h("li", { class: "switch-row" }, h("label", { for: id, text: self.labels[name] || name }), input);
    })));
  };

  var only = null;
  MessageCenterController.instance = function () {
    if (!only) only = new MessageCenterController();
    return only;
  };
  global.MessageCenterController = MessageCenterController;

  L.register("messagecenter", {
    render: function (ctx) {
      var mc = MessageCenterController.instance();
      (Array.isArray(ctx.app.pushnotificationtopics) ? ctx.app.pushnotificationtopics : []).forEach(function (t) {
        if (t && t.topic) mc.labels[t.topic] = String(t.name || t.title || t.label || t.topic);
      });
      mc.root = h("div", { class: "topics", "aria-live": "polite" });
      mc.render();
      T.call("requestTopicStates");
      return h("div", { class: "view-messagecenter" }, L.heading(T.text("messagecenter")), mc.root);
    }
  });
})(window, window.Tarvel, window.Leafdeck);
