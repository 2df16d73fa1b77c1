// Every entry of the web-platform-tests URL pattern data (tests/data/wpt), checked the way the
// upstream harness checks it: constructor errors, the component pattern strings, test(), and
// exec() with its inputs and groups. Entries known to fail are listed with the reason; an entry
// that fails without being listed, or passes while listed, fails the run.

#include "skiff/url.hpp"
#include "skiff/url_pattern.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using nlohmann::json;
using skiff::UrlPattern;
using skiff::UrlPatternInit;

// Entry index -> why it fails.
const std::map<std::size_t, std::string> known_failures = {};

constexpr std::size_t minimum_passing = 330;

constexpr std::array<const char*, 8> components = {"protocol", "username", "password", "hostname",
                                                   "port",     "pathname", "search",   "hash"};

// The data holds lone UTF-16 surrogates (\ud83d), which JSON parsers refuse and which the
// harness's strings, being USVStrings at the API, turn into U+FFFD. Do that to the text first.
std::string replace_lone_surrogates(const std::string& text) {
    auto hex4 = [&](std::size_t at) -> long {
        if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
            return -1;
        char* end = nullptr;
        std::string digits = text.substr(at + 2, 4);
        long value = std::strtol(digits.c_str(), &end, 16);
        return end == digits.c_str() + 4 ? value : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        long unit = hex4(i);
        if (unit < 0) {
            out += text.substr(i, 2);
            ++i;
            continue;
        }
        bool high = unit >= 0xD800 && unit <= 0xDBFF;
        bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        long next = high ? hex4(i + 6) : -1;
        if (high && next >= 0xDC00 && next <= 0xDFFF) {
            out += text.substr(i, 12);
            i += 11;
        } else if (high || low) {
            out += "\\uFFFD";
            i += 5;
        } else {
            out += text.substr(i, 6);
            i += 5;
        }
    }
    return out;
}

const json& data() {
    static const json parsed = [] {
        std::ifstream file(SKIFF_URL_WPT_DATA);
        std::stringstream text;
        text << file.rdbuf();
        if (!file)
            return json::array();
        return json::parse(replace_lone_surrogates(text.str()));
    }();
    return parsed;
}

std::optional<std::string>& member(UrlPatternInit& init, std::string_view name) {
    static std::optional<std::string> ignored;
    if (name == "protocol")
        return init.protocol;
    if (name == "username")
        return init.username;
    if (name == "password")
        return init.password;
    if (name == "hostname")
        return init.hostname;
    if (name == "port")
        return init.port;
    if (name == "pathname")
        return init.pathname;
    if (name == "search")
        return init.search;
    if (name == "hash")
        return init.hash;
    if (name == "baseURL")
        return init.base_url;
    ignored.reset();
    return ignored;
}

// A dictionary argument: members the dictionary does not know (such as ignoreCase) are ignored.
UrlPatternInit to_init(const json& object) {
    UrlPatternInit init;
    for (const auto& [key, value] : object.items()) {
        if (value.is_string())
            member(init, key) = value.get<std::string>();
    }
    return init;
}

const std::string& component_of(const UrlPattern& pattern, std::string_view name) {
    if (name == "protocol")
        return pattern.protocol();
    if (name == "username")
        return pattern.username();
    if (name == "password")
        return pattern.password();
    if (name == "hostname")
        return pattern.hostname();
    if (name == "port")
        return pattern.port();
    if (name == "pathname")
        return pattern.pathname();
    if (name == "search")
        return pattern.search();
    return pattern.hash();
}

const skiff::UrlPatternComponentResult& component_of(const skiff::UrlPatternResult& result,
                                                     std::string_view name) {
    if (name == "protocol")
        return result.protocol;
    if (name == "username")
        return result.username;
    if (name == "password")
        return result.password;
    if (name == "hostname")
        return result.hostname;
    if (name == "port")
        return result.port;
    if (name == "pathname")
        return result.pathname;
    if (name == "search")
        return result.search;
    return result.hash;
}

std::string url_component(const skiff::Url& url, std::string_view name) {
    if (name == "protocol")
        return std::string(url.scheme());
    if (name == "hostname")
        return std::string(url.hostname());
    if (name == "port")
        return std::string(url.port());
    if (name == "pathname")
        return std::string(url.pathname());
    if (name == "search")
        return std::string(url.query().value_or(""));
    return std::string(url.fragment().value_or(""));
}

bool in_list(const json& entry, const char* key, std::string_view name) {
    if (!entry.contains(key))
        return false;
    for (const json& item : entry[key]) {
        if (item == name)
            return true;
    }
    return false;
}

bool truthy(const json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string() &&
           !object[key].get<std::string>().empty();
}

bool given(const json& object, const char* key) {
    return object.is_object() && object.contains(key);
}

// The pattern string the harness expects when the entry does not list one.
std::string default_component(const json& entry, std::string_view name) {
    static const std::map<std::string_view, std::vector<const char*>> earlier = {
        {"protocol", {}},
        {"username", {}},
        {"password", {}},
        {"hostname", {"protocol"}},
        {"port", {"protocol", "hostname"}},
        {"pathname", {"protocol", "hostname", "port"}},
        {"search", {"protocol", "hostname", "port", "pathname"}},
        {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
    };
    const json& args = entry["pattern"];
    const json first = args.empty() ? json::object() : args[0];
    std::optional<std::string> base;
    if (truthy(first, "baseURL"))
        base = first["baseURL"].get<std::string>();
    else if (args.size() > 1 && args[1].is_string())
        base = args[1].get<std::string>();
    if (in_list(entry, "exactly_empty_components", name))
        return "";
    if (given(first, std::string(name).c_str()))
        return first[std::string(name)].get<std::string>();
    if (first.is_object()) {
        for (const char* other : earlier.at(name)) {
            if (given(first, other))
                return "*";
        }
    }
    if (base && name != "username" && name != "password") {
        auto url = skiff::Url::parse(*base);
        if (url)
            return url_component(*url, name);
    }
    return "*";
}

// The arguments of test() and exec(): none (an empty init record), a URL string or an init
// record, and maybe a base URL string.
struct MatchArgs {
    bool is_string = false;
    std::string text;
    UrlPatternInit init;
    std::optional<std::string> base;

    skiff::UrlPatternInput input() const {
        if (is_string)
            return std::string_view(text);
        return init;
    }
};

MatchArgs match_args(const json& inputs) {
    MatchArgs args;
    if (!inputs.empty() && inputs[0].is_string()) {
        args.is_string = true;
        args.text = inputs[0].get<std::string>();
    } else if (!inputs.empty()) {
        args.init = to_init(inputs[0]);
    }
    if (inputs.size() > 1 && inputs[1].is_string())
        args.base = inputs[1].get<std::string>();
    return args;
}

std::string json_text(std::string_view s) {
    return json(s).dump();
}

// Nullopt when the entry passes, otherwise what went wrong.
std::optional<std::string> run_entry(const json& entry) {
    const json& args = entry["pattern"];
    // The constructor overloads are (input, baseURL, options) and (input, options): a dictionary
    // in second place with a third argument converts to a base URL string and then the third
    // argument fails to convert to the options dictionary.
    skiff::UrlPatternOptions options;
    std::optional<std::string> base;
    std::string text;
    UrlPatternInit init;
    bool binding_error = false;
    if (args.size() > 1) {
        if (args[1].is_string()) {
            base = args[1].get<std::string>();
            if (args.size() > 2)
                options.ignore_case = args[2].value("ignoreCase", false);
        } else if (args.size() > 2) {
            binding_error = true;
        } else {
            options.ignore_case = args[1].value("ignoreCase", false);
        }
    }
    skiff::UrlPatternInput input = UrlPatternInit{};
    if (!args.empty() && args[0].is_string()) {
        text = args[0].get<std::string>();
        input = std::string_view(text);
    } else if (!args.empty()) {
        init = to_init(args[0]);
        input = init;
    }
    std::optional<std::string_view> base_view;
    if (base)
        base_view = *base;
    skiff::Result<UrlPattern> compiled = binding_error
                                             ? skiff::fail("options given as a string")
                                             : UrlPattern::compile(input, base_view, options);
    if (entry.value("expected_obj", json()) == "error") {
        if (compiled)
            return "constructor succeeded but an error was expected";
        return std::nullopt;
    }
    if (!compiled)
        return "constructor failed: " + compiled.error().text();
    const UrlPattern& pattern = *compiled;
    const json expected_obj = entry.value("expected_obj", json::object());
    for (const char* name : components) {
        std::string expected = expected_obj.contains(name) ? expected_obj[name].get<std::string>()
                                                           : default_component(entry, name);
        if (component_of(pattern, name) != expected)
            return std::string(name) + " pattern: expected " + json_text(expected) + ", got " +
                   json_text(component_of(pattern, name));
    }

    const json inputs = entry.value("inputs", json::array());
    MatchArgs match = match_args(inputs);
    std::optional<std::string_view> match_base;
    if (match.base)
        match_base = *match.base;
    auto tested = pattern.test(match.input(), match_base);
    auto executed = pattern.exec(match.input(), match_base);
    const json expected_match = entry.value("expected_match", json());
    if (expected_match == "error") {
        if (tested || executed)
            return "test()/exec() succeeded but an error was expected";
        return std::nullopt;
    }
    if (!tested)
        return "test() failed: " + tested.error().text();
    if (!executed)
        return "exec() failed: " + executed.error().text();
    if (*tested != !expected_match.is_null())
        return std::string("test() returned ") + (*tested ? "true" : "false");
    if (expected_match.is_null()) {
        if (executed->has_value())
            return "exec() matched but no match was expected";
        return std::nullopt;
    }
    if (!executed->has_value())
        return "exec() returned no match";
    const skiff::UrlPatternResult& result = **executed;

    const json expected_inputs = expected_match.value("inputs", inputs);
    std::size_t expected_count = expected_inputs.size();
    if (result.inputs.size() != expected_count)
        return "exec() inputs: expected " + std::to_string(expected_count) + ", got " +
               std::to_string(result.inputs.size());
    for (std::size_t i = 0; i < expected_inputs.size(); ++i) {
        const json& expected_input = expected_inputs[i];
        const auto& actual = result.inputs[i];
        if (expected_input.is_string()) {
            const auto* s = std::get_if<std::string>(&actual);
            if (!s || *s != expected_input.get<std::string>())
                return "exec() inputs[" + std::to_string(i) + "] differs";
            continue;
        }
        const auto* actual_init = std::get_if<UrlPatternInit>(&actual);
        if (!actual_init)
            return "exec() inputs[" + std::to_string(i) + "] is not an init record";
        UrlPatternInit expected_init = to_init(expected_input);
        UrlPatternInit copy = *actual_init;
        for (const char* name : components) {
            if (member(copy, name) != member(expected_init, name))
                return "exec() inputs[" + std::to_string(i) + "]." + name + " differs";
        }
    }

    for (const char* name : components) {
        json expected;
        if (expected_match.contains(name)) {
            expected = expected_match[name];
        } else {
            expected = {{"input", ""}, {"groups", json::object()}};
            if (!in_list(entry, "exactly_empty_components", name))
                expected["groups"]["0"] = "";
        }
        const skiff::UrlPatternComponentResult& actual = component_of(result, name);
        if (actual.input != expected["input"].get<std::string>())
            return std::string(name) + " input: expected " + expected["input"].dump() + ", got " +
                   json_text(actual.input);
        json actual_groups = json::object();
        for (const auto& [group, value] : actual.groups)
            actual_groups[group] = value ? json(*value) : json();
        if (actual_groups != expected["groups"])
            return std::string(name) + " groups: expected " + expected["groups"].dump() + ", got " +
                   actual_groups.dump();
    }
    return std::nullopt;
}

class UrlPatternWpt : public testing::TestWithParam<std::size_t> {};

TEST_P(UrlPatternWpt, Entry) {
    std::size_t index = GetParam();
    const json& entry = data()[index];
    std::optional<std::string> failure = run_entry(entry);
    auto known = known_failures.find(index);
    if (known == known_failures.end()) {
        EXPECT_FALSE(failure) << "entry " << index << ": " << entry.dump() << "\n  " << *failure;
    } else {
        EXPECT_TRUE(failure) << "entry " << index << " passes but is listed as failing ("
                             << known->second << ")";
        if (failure)
            std::cout << "known failure " << index << " (" << known->second << "): " << *failure
                      << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Data, UrlPatternWpt, testing::Range<std::size_t>(0, data().size()));

TEST(UrlPatternWptSummary, EnoughEntriesPass) {
    ASSERT_EQ(data().size(), 353u) << "the data file is missing or changed";
    std::size_t passed = 0;
    for (std::size_t index = 0; index < data().size(); ++index) {
        std::optional<std::string> failure = run_entry(data()[index]);
        if (!failure)
            ++passed;
        else
            std::cout << "entry " << index << " fails: " << *failure << "\n";
    }
    std::cout << passed << " of " << data().size() << " entries pass\n";
    EXPECT_GE(passed, minimum_passing);
}

} // namespace
