// Menus and menu items, for the page's own tray icons. This platform shows no menu bars and no
// context menus: those calls reject with the shell's reason.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.menu) return;
  const invoke = skiff.core.invoke;

  function call(command, args) {
    return invoke('plugin:menu|' + command, args);
  }

  async function make(kind, options = {}) {
    const { action, items, ...rest } = options;
    const args = { kind, options: rest };
    if (items) args.options.items = items.map((item) => [item.rid, item.kind]);
    if (action) Object.assign(args, skiff.__callbackArgs((event) => action(event.id)));
    return call('new', args);
  }

  class MenuEntry extends skiff.__Resource {
    constructor(rid, id, kind) {
      super(rid);
      this.id = id;
      this.kind = kind;
    }

    call(command, args = {}) {
      return call(command, { rid: this.rid, kind: this.kind, ...args });
    }
  }

  // [rid, kind, id] as the shell answers them.
  function entryOf(described) {
    if (!described) return null;
    const [rid, kind, id] = described;
    return kind === 'Check' ? new CheckMenuItem(rid, id) : new MenuItem(rid, id);
  }

  class MenuItem extends MenuEntry {
    // {id?, text, enabled?, accelerator?, action?(id)}
    static async new(options) {
      const [rid, id] = await make('MenuItem', options);
      return new MenuItem(rid, id);
    }

    constructor(rid, id, kind = 'MenuItem') {
      super(rid, id, kind);
    }

    text() { return this.call('text'); }
    setText(text) { return this.call('set_text', { text: String(text) }); }
    isEnabled() { return this.call('is_enabled'); }
    setEnabled(enabled) { return this.call('set_enabled', { enabled: Boolean(enabled) }); }
    setAccelerator(accelerator) { return this.call('set_accelerator', { accelerator }); }
  }

  class CheckMenuItem extends MenuItem {
    // {id?, text, enabled?, checked?, accelerator?, action?(id)}
    static async new(options) {
      const [rid, id] = await make('Check', options);
      return new CheckMenuItem(rid, id);
    }

    constructor(rid, id) {
      super(rid, id, 'Check');
    }

    isChecked() { return this.call('is_checked'); }
    setChecked(checked) { return this.call('set_checked', { checked: Boolean(checked) }); }
  }

  function refs(items) {
    return (Array.isArray(items) ? items : [items]).map((item) => [item.rid, item.kind]);
  }

  class Menu extends MenuEntry {
    // {id?, items?: [MenuItem]}
    static async new(options) {
      const [rid, id] = await make('Menu', options);
      return new Menu(rid, id);
    }

    constructor(rid, id) {
      super(rid, id, 'Menu');
    }

    append(items) { return this.call('append', { items: refs(items) }); }
    prepend(items) { return this.call('prepend', { items: refs(items) }); }
    insert(items, position) { return this.call('insert', { items: refs(items), position }); }
    remove(item) { return this.call('remove', { item: [item.rid, item.kind] }); }
    async removeAt(position) { return entryOf(await this.call('remove_at', { position })); }
    async items() { return (await this.call('items')).map(entryOf); }
    async get(id) { return entryOf(await this.call('get', { id })); }
    popup() { return this.call('popup'); }
    setAsAppMenu() { return this.call('set_as_app_menu'); }
    setAsWindowMenu() { return this.call('set_as_window_menu'); }
  }

  Object.defineProperty(skiff, 'menu', {
    value: Object.freeze({ Menu, MenuItem, CheckMenuItem }),
    enumerable: true,
  });
})();
