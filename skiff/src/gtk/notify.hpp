#pragma once

// Desktop notifications through the freedesktop notification service.

#include "skiff/error.hpp"

#include <string>

namespace skiff::gtk {

// Shows a notification; an error, promptly, when no notification service is running.
Result<void> show_notification(const std::string& title, const std::string& body);

} // namespace skiff::gtk
