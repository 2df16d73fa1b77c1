(function () {
  var skiff = window.__SKIFF__;
  if (!skiff) return;
  var invoke = skiff.core.invoke;
  function call(command, args) { return invoke("plugin:notification|" + command, args || {}); }
  var notification = {
    isPermissionGranted: function () { return call("is_permission_granted"); },
    requestPermission: function () { return call("request_permission"); },
    sendNotification: function (options) {
      if (typeof options === "string") options = { title: options };
      return call("notify", { options: options });
    },
    permissionState: function () { return call("permission_state"); },
    checkPermissions: function () { return call("check_permissions"); },
    registerActionTypes: function (types) { return call("register_action_types", { types: types }); },
    registerListener: function (event, handler) {
      var callback = skiff.__callbackArgs(handler);
      return call("register_listener", { event: event, handler: callback.handler, document: callback.document })
        .catch(function (error) {
          skiff.core.unregisterCallback(callback.handler);
          throw error;
        });
    },
    pending: function () { return call("get_pending"); },
    active: function () { return call("get_active"); },
    cancel: function (notifications) { return call("cancel", { notifications: notifications }); },
    removeActive: function (notifications) { return call("remove_active", { notifications: notifications }); },
    batch: function (notifications) { return call("batch", { notifications: notifications }); },
    show: function (options) { return call("show", { options: options }); },
    createChannel: function (channel) { return call("create_channel", { channel: channel }); },
    removeChannel: function (id) { return call("delete_channel", { id: id }); },
    channels: function () { return call("list_channels"); }
  };
  Object.defineProperty(skiff, "notification", { value: Object.freeze(notification), enumerable: true });

  // A Notification object that shows desktop notifications through the plug-in.
  function SkiffNotification(title, options) {
    options = options || {};
    this.title = String(title);
    this.body = options.body === undefined ? "" : String(options.body);
    this.icon = options.icon;
    var self = this;
    this.onerror = null;
    notification.sendNotification({ title: this.title, body: this.body, icon: this.icon })
      .catch(function (error) { if (typeof self.onerror === "function") self.onerror(error); });
  }
  SkiffNotification.permission = "default";
  SkiffNotification.requestPermission = function () {
    return notification.requestPermission().then(function (state) {
      SkiffNotification.permission = state;
      return state;
    });
  };
  notification.permissionState().then(function (state) { SkiffNotification.permission = state; }, function () {});
  Object.defineProperty(window, "Notification", { value: SkiffNotification, writable: true, configurable: true });
})();
