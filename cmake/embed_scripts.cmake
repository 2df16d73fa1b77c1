# cmake -P: writes OUTPUT, a C++ source that holds each script of SCRIPTS (name=path;...) as text.
set(_body "#include \"skiff/scripts.hpp\"\n\nnamespace skiff::scripts {\nnamespace {\n")
set(_table "")
set(_index 0)
foreach(_entry IN LISTS SCRIPTS)
    string(REPLACE "=" ";" _pair "${_entry}")
    list(GET _pair 0 _name)
    list(GET _pair 1 _path)
    # A script may be made of several files (comma-separated), joined in order.
    string(REPLACE "," ";" _parts "${_path}")
    set(_text "")
    foreach(_part IN LISTS _parts)
        file(READ "${_part}" _part_text)
        string(APPEND _text "${_part_text}\n")
    endforeach()
    string(APPEND _body "constexpr std::string_view script_${_index} = R\"skiff_js(${_text})skiff_js\";\n")
    if(_name STREQUAL "global")
        set(_global "script_${_index}")
    else()
        string(APPEND _table "    {\"${_name}\", script_${_index}},\n")
    endif()
    math(EXPR _index "${_index} + 1")
endforeach()
string(APPEND _body "
struct NamedScript {
    std::string_view name;
    std::string_view text;
};
constexpr NamedScript plugin_scripts[] = {
${_table}};

} // namespace

std::string_view global_bundle() { return ${_global}; }

std::string_view plugin_page_script(std::string_view name) {
    for (const auto& script : plugin_scripts)
        if (script.name == name)
            return script.text;
    return {};
}

} // namespace skiff::scripts
")
file(WRITE "${OUTPUT}.tmp" "${_body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
