// The window's queries, toggling its maximised state and setting its title. Each function acts on
// the calling window, or on the window whose label is given last.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.window) return;
  const invoke = skiff.core.invoke;

  function call(command, args, label) {
    const all = { ...args };
    if (label !== undefined) all.label = label;
    return invoke('plugin:window|' + command, all);
  }

  const queries = {
    scaleFactor: 'scale_factor',
    innerPosition: 'inner_position',
    outerPosition: 'outer_position',
    innerSize: 'inner_size',
    outerSize: 'outer_size',
    isFullscreen: 'is_fullscreen',
    isMinimized: 'is_minimized',
    isMaximized: 'is_maximized',
    isFocused: 'is_focused',
    isDecorated: 'is_decorated',
    isResizable: 'is_resizable',
    isMaximizable: 'is_maximizable',
    isMinimizable: 'is_minimizable',
    isClosable: 'is_closable',
    isVisible: 'is_visible',
    title: 'title',
    currentMonitor: 'current_monitor',
    primaryMonitor: 'primary_monitor',
    availableMonitors: 'available_monitors',
    cursorPosition: 'cursor_position',
    theme: 'theme',
    toggleMaximize: 'internal_toggle_maximize',
  };
  const api = {};
  for (const [name, command] of Object.entries(queries)) {
    api[name] = (label) => call(command, {}, label);
  }
  api.monitorFromPoint = (x, y, label) => call('monitor_from_point', { x, y }, label);
  api.setTitle = (title, label) => call('set_title', { title: String(title) }, label);

  Object.defineProperty(skiff, 'window', { value: Object.freeze(api), enumerable: true });
})();
