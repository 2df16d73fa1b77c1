/*
 * Builds the JSON Schema (draft-07) of one shell scope entry, an object that must have args, cmd,
 * name and sidecar. The reusable parts are stored under "definitions" and reached by "$ref"
 * pointers. "args" points to ShellAllowedArgs, which is either a boolean or an array of
 * ShellAllowedArg. Each ShellAllowedArg is either a fixed string or an object holding a required
 * validator. The two names passed to ref_to must match the keys of the definitions object built in
 * shell_scope_schema.
 */
#include "manifests.hpp"

namespace vantorra::access {

namespace {

using skiff::Json;

// Makes a JSON pointer into the root's definitions, for example {"$ref":
// "#/definitions/ShellAllowedArg"}. It resolves only if the name exists there.
Json ref_to(std::string_view definition) {
    return Json::object({{"$ref", "#/definitions/" + std::string(definition)}});
}

// The two forms are joined by anyOf: a plain string is a fixed argument, and an object is a
// variable argument.
Json shell_allowed_arg() {
    Json raw = Json::object({
        {"default", false},
        {"description",
         "Marks the validator as a raw regex, meaning the plugin should not make any "
         "modification at runtime. A raw expression is used exactly as written: it is not "
         "anchored to the whole value, so it may match just a part of it. Write a raw validator "
         "with care, since a loose expression will let through unintended values."},
        {"type", "boolean"},
    });
    Json validator = Json::object({
        {"description",
         "[regex] validator to require passed values to conform to an expected input.\n\n"
         "The value passed for this variable must match the expression before the command runs; "
         "a value that does not match stops the call. Unless the validator is marked raw, it is "
         "surrounded by `^...$` before use, so that it has to match the full value rather than a "
         "piece of it.\n\n"
         "[regex]: https://en.cppreference.com/w/cpp/regex/ecmascript"},
        {"type", "string"},
    });
    Json fixed = Json::object({
        {"description", "A non-configurable argument that is passed to the command in the order "
                        "it was specified."},
        {"type", "string"},
    });
    // additionalProperties false rejects any key other than raw and validator. Only validator is
    // required, and raw has a schema default of false.
    Json variable = Json::object({
        {"additionalProperties", false},
        {"description", "A variable that is set while calling the command from the webview API."},
        {"properties",
         Json::object({{"raw", std::move(raw)}, {"validator", std::move(validator)}})},
        {"required", Json::array({"validator"})},
        {"type", "object"},
    });
    return Json::object({
        {"anyOf", Json::array({std::move(fixed), std::move(variable)})},
        {"description", "A command argument allowed to be executed by the webview API."},
    });
}

// Either form is accepted: a boolean for all or no arguments, or an array whose items each match
// ShellAllowedArg.
Json shell_allowed_args() {
    Json all_or_none = Json::object({
        {"description", "Use a simple boolean to allow all or disable all arguments to this "
                        "command configuration."},
        {"type", "boolean"},
    });
    Json listed = Json::object({
        {"description", "A specific set of [`ShellAllowedArg`] that are valid to call for the "
                        "command configuration."},
        {"items", ref_to("ShellAllowedArg")},
        {"type", "array"},
    });
    return Json::object({
        {"anyOf", Json::array({std::move(all_or_none), std::move(listed)})},
        {"description",
         "A set of command arguments allowed to be executed by the webview API.\n\n"
         "A value of `true` allows any arguments to be passed to the command, `false` disables "
         "all arguments, and a list of [`ShellAllowedArg`] makes exactly the arguments it holds, "
         "in the order given, the valid arguments of this command configuration."},
    });
}

Json properties() {
    // In draft-07, keywords beside a bare "$ref" are ignored. Placing the reference inside allOf
    // lets the description beside it still apply.
    Json args = Json::object({
        {"allOf", Json::array({ref_to("ShellAllowedArgs")})},
        {"description", "The allowed arguments for the command execution."},
    });
    Json cmd = Json::object({
        {"description",
         "The command name. It can start with a variable that resolves to a system base "
         "directory. The variables are: `$AUDIO`, `$CACHE`, `$CONFIG`, `$DATA`, `$LOCALDATA`, "
         "`$DESKTOP`, `$DOCUMENT`, `$DOWNLOAD`, `$EXE`, `$FONT`, `$HOME`, `$PICTURE`, `$PUBLIC`, "
         "`$RUNTIME`, `$TEMPLATE`, `$VIDEO`, `$RESOURCE`, `$APP`, `$LOG`, `$TEMP`, `$APPCONFIG`, "
         "`$APPDATA`, `$APPLOCALDATA`, `$APPCACHE`, `$APPLOG`."},
        {"type", "string"},
    });
    Json name = Json::object({
        {"description", "The name for this allowed shell command configuration.\n\nThis name will "
                        "be used inside of the webview API to call this command along with any "
                        "specified arguments."},
        {"type", "string"},
    });
    Json sidecar = Json::object({
        {"description", "If this command is a sidecar command."},
        {"type", "boolean"},
    });
    return Json::object({
        {"args", std::move(args)},
        {"cmd", std::move(cmd)},
        {"name", std::move(name)},
        {"sidecar", std::move(sidecar)},
    });
}

} // namespace

Json shell_scope_schema() {
    Json definitions = Json::object({
        {"ShellAllowedArg", shell_allowed_arg()},
        {"ShellAllowedArgs", shell_allowed_args()},
    });
    // A matching entry looks like
    // {"name":"x","cmd":"$HOME/y","args":["-v",{"validator":"[0-9]+"}],"sidecar":false}. Leaving
    // out any of the four required keys fails the schema.
    return Json::object({
        {"$schema", "http://json-schema.org/draft-07/schema#"},
        {"definitions", std::move(definitions)},
        {"description", "A command allowed to be executed by the webview API."},
        {"properties", properties()},
        {"required", Json::array({"args", "cmd", "name", "sidecar"})},
        {"title", "Entry"},
        {"type", "object"},
    });
}

} // namespace vantorra::access
