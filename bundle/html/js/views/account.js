/* The account pages: the account shown from "../user.json", and the forms that act on it. */
(function (T, L) {
  "use strict";
  var h = T.h;
  var uid = 0;

  function loadUser() {
    return T.readOptionalJSON("../user.json", {}).then(function (u) {
      u = u && typeof u === "object" ? u : {};
      var email = typeof u.email === "string" ? u.email : "";
      return { email: email, username: String(u.username || ""), twitterName: String(u.twitterName || ""),
        subscriberID: Number(u.subscriberID) || 0, loggedin: email.length > 3 };
    });
  }

  function field(label, name, type, attrs) {
    var id = "f" + (++uid);
    var input = h("input", Object.assign({ id: id, name: name, type: type, required: true }, attrs || {}));
    return h("div", { class: "field" }, h("label", { for: id, text: label }), input);
  }

  function formOf(fields, submitLabel, onSubmit, extra) {
    var f = h("form", { class: "form", novalidate: false }, fields, h("button", { type: "submit", class: "btn btn-wide", text: submitLabel }), extra || null);
    f.addEventListener("submit", function (e) {
      e.preventDefault();
      if (f.reportValidity && !f.reportValidity()) return;
      onSubmit(function (n) { return f.elements[n]; });
    });
    return f;
  }

  function form(title, fields, submitLabel, onSubmit, extra) {
    return h("div", { class: "view-account" }, L.heading(title), formOf(fields, submitLabel, onSubmit, extra));
  }

  // The e-mail address last sent by a login form, until a login succeeds: a failed login leads
  // to the account page, whose form then holds it again.
  var SENT_EMAIL = "tarvel.loginEmail";
  function sentEmail() { try { return localStorage.getItem(SENT_EMAIL) || ""; } catch (e) { return ""; } }
  function keepSentEmail(email) {
    try { if (email) localStorage.setItem(SENT_EMAIL, email); else localStorage.removeItem(SENT_EMAIL); } catch (e) { /* no storage: nothing kept */ }
  }

  function loginForm(u) {
    var recover = h("button", { type: "button", class: "btn-link", text: T.text("forgotPassword"), onclick: function () {
      var email = document.querySelector("input[name=email]");
      if (!email.value || !email.checkValidity()) { email.reportValidity(); return; }
      T.call("userRecover", { email: email.value.trim() });
    } });
    return formOf([
      field(T.text("email"), "email", "email", { autocomplete: "email", value: sentEmail() || u.email || null }),
      field(T.text("password"), "password", "password", { autocomplete: "current-password" })
    ], T.text("loginCapital"), function (el) {
      var email = el("email").value.trim();
      keepSentEmail(email);
      T.call("login", { email: email, password: el("password").value });
    }, h("div", { class: "form-foot" }, recover, link("userregister", T.text("register"), "btn-link")));
  }

  function link(view, label, cls) { return h("a", { class: cls || "btn btn-quiet btn-wide", href: T.viewAddress(view), text: label }); }

  L.register("user", {
    render: function () {
      return loadUser().then(function (u) {
        var root = h("div", { class: "view-account" }, L.heading(T.text("user")));
        if (!u.loggedin) {
          root.appendChild(h("section", { class: "panel" }, h("p", { text: T.text("loggedOut") }), loginForm(u)));
          return root;
        }
        keepSentEmail("");
        root.appendChild(h("section", { class: "panel account" },
          h("span", { class: "avatar big", "aria-hidden": "true", text: (u.username || u.email).charAt(0).toUpperCase() }),
          h("h2", { class: "account-name", text: u.username || u.email }),
          h("p", { class: "meta", text: u.email }),
          link("username", T.text("changeUsername")),
          h("button", { type: "button", class: "btn btn-quiet btn-wide", text: T.text("logout"), onclick: function () { T.call("logout"); } })));
        root.appendChild(h("section", { class: "panel" },
          h("h2", { text: T.text("twitter") }),
          u.twitterName ? h("p", { text: "@" + u.twitterName }) : null,
          u.twitterName
            ? h("button", { type: "button", class: "btn btn-quiet btn-wide", text: T.text("disconnect"), onclick: function () { T.call("twitterdisconnect"); } })
            : h("button", { type: "button", class: "btn btn-wide", text: T.text("connect"), onclick: function () { T.call("twitterconnect"); } })));
        return root;
      });
    }
  });

  L.register("userlogin", {
    render: function () {
      return loadUser().then(function (u) {
        return h("div", { class: "view-account" }, L.heading(T.text("loginCapital")), loginForm(u));
      });
    }
  });

  L.register("userregister", {
    render: function () {
      var newsletterId = "f" + (++uid);
      return form(T.text("register"), [
        field(T.text("email"), "email", "email", { autocomplete: "email" }),
        field(T.text("password"), "password", "password", { autocomplete: "new-password", minlength: "8" }),
        field(T.text("username"), "username", "text", { autocomplete: "username", minlength: "3", maxlength: "30" }),
        h("div", { class: "field check" }, h("input", { id: newsletterId, name: "hasnewsletter", type: "checkbox" }),
          h("label", { for: newsletterId, text: T.text("newsletter") }))
      ], T.text("register"), function (el) {
        T.call("userRegister", { email: el("email").value.trim(), password: el("password").value,
          hasnewsletter: el("hasnewsletter").checked, username: el("username").value.trim() });
      }, h("div", { class: "form-foot" }, link("userlogin", T.text("loginCapital"), "btn-link")));
    }
  });

  L.register("username", {
    render: function () {
      return loadUser().then(function (u) {
        return form(T.text("changeUsername"), [
          field(T.text("username"), "username", "text", { autocomplete: "username", minlength: "3", maxlength: "30", value: u.username || null })
        ], T.text("save"), function (el) { T.call("changeUsername", { username: el("username").value.trim() }); });
      });
    }
  });

  L.register("members", {
    render: function (ctx) {
      return loadUser().then(function (u) {
        var product = (ctx.app.product && ctx.app.product.name) || (ctx.app.application && ctx.app.application.name) || "";
        var root = h("div", { class: "view-members" }, L.heading(T.text("members"), product || null));
        if (!u.loggedin) {
          root.appendChild(h("section", { class: "panel" }, h("p", { text: T.text("members_intro") }),
            link("userlogin", T.text("loginCapital"), "btn btn-wide"), link("userregister", T.text("register"))));
          return root;
        }
        root.appendChild(h("section", { class: "panel account" },
          h("span", { class: "avatar big", "aria-hidden": "true", text: (u.username || u.email).charAt(0).toUpperCase() }),
          h("h2", { class: "account-name", text: u.username || u.email }),
          u.subscriberID ? h("p", { class: "meta", text: "#" + u.subscriberID }) : null,
          link("user", T.text("user"))));
        return root;
      });
    }
  });

  L.account = { load: loadUser };
})(window.Tarvel, window.Leafdeck);
