// The page's own tray icons. Title, template icons and the temporary folder have no meaning for
// this platform's tray: the shell accepts them and shows nothing of them.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.tray) return;
  const invoke = skiff.core.invoke;

  function ridOf(resource) {
    if (resource === null || resource === undefined) return null;
    return typeof resource === 'number' ? resource : resource.rid;
  }

  function menuRef(menu) {
    return menu ? [menu.rid, 'Menu'] : null;
  }

  class TrayIcon extends skiff.__Resource {
    // {id?, icon?: Image, menu?: Menu, tooltip?, title?, showMenuOnLeftClick?, action?(event)}
    static async new(options = {}) {
      const { action, icon, menu, ...rest } = options;
      const args = { options: { ...rest, icon: ridOf(icon), menu: menuRef(menu) } };
      if (action) Object.assign(args, skiff.__callbackArgs(action));
      const [rid, id] = await invoke('plugin:tray|new', args);
      return new TrayIcon(rid, id);
    }

    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id });
      return rid === null ? null : new TrayIcon(rid, id);
    }

    static removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id });
    }

    constructor(rid, id) {
      super(rid);
      this.id = id;
    }

    call(command, args) {
      return invoke('plugin:tray|' + command, { rid: this.rid, ...args });
    }

    setIcon(icon) { return this.call('set_icon', { icon: ridOf(icon) }); }
    setMenu(menu) { return this.call('set_menu', { menu: menuRef(menu) }); }
    setTooltip(tooltip) { return this.call('set_tooltip', { tooltip }); }
    setTitle(title) { return this.call('set_title', { title }); }
    setVisible(visible) { return this.call('set_visible', { visible: Boolean(visible) }); }
    setTempDirPath(path) { return this.call('set_temp_dir_path', { path }); }
    setIconAsTemplate(asTemplate) {
      return this.call('set_icon_as_template', { asTemplate: Boolean(asTemplate) });
    }
    setShowMenuOnLeftClick(onLeft) {
      return this.call('set_show_menu_on_left_click', { onLeft: Boolean(onLeft) });
    }
  }

  Object.defineProperty(skiff, 'tray', { value: Object.freeze({ TrayIcon }), enumerable: true });
})();
