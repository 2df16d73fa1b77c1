#define PCRE2_CODE_UNIT_WIDTH 8
#include "url_pattern/regex.hpp"

#include "url_pattern/ecmascript_regex.hpp"

#include <algorithm>
#include <new>
#include <pcre2.h>
#include <string>
#include <vector>

namespace skiff::detail {
namespace {

struct MatchDataFree {
    void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};

struct MatchContextFree {
    void operator()(pcre2_match_context* context) const noexcept {
        pcre2_match_context_free(context);
    }
};

// The translator puts "(?C{N})" right after a capturing group N whose quantifier may skip it:
// an iteration that captured the empty string fails there, as ECMAScript requires.
int reject_empty_iteration(pcre2_callout_block* block, void*) {
    if (block->callout_string == nullptr)
        return 0;
    std::uint32_t group = 0;
    for (PCRE2_SIZE i = 0; i < block->callout_string_length; ++i)
        group = group * 10 + std::uint32_t(block->callout_string[i] - '0');
    if (group == 0 || group >= block->capture_top)
        return 0;
    return block->offset_vector[2 * group] == block->offset_vector[2 * group + 1] ? 1 : 0;
}

struct JitStackFree {
    void operator()(pcre2_jit_stack* stack) const noexcept { pcre2_jit_stack_free(stack); }
};

// The engine's own defaults stop a repeated group after a few thousand iterations (32 KiB of JIT
// stack) and so give up on long paths that patterns such as "/:part*" are written for. The stack
// grows on demand up to its maximum, so the memory is only taken by a match that needs it.
constexpr PCRE2_SIZE jit_stack_start = 32 * 1024;
constexpr PCRE2_SIZE jit_stack_max = 16 * 1024 * 1024;
// The engine's default bound on backtracking (some tens of milliseconds of work). Wildcards that
// can split a subject in exponentially many ways reach it after a score or so of "*"; test()
// then asks the DFA matcher instead, which needs no backtracking.
constexpr std::uint32_t match_limit = 10'000'000;

pcre2_match_context* thread_match_context() {
    struct PerThread {
        std::unique_ptr<pcre2_jit_stack, JitStackFree> jit_stack;
        std::unique_ptr<pcre2_match_context, MatchContextFree> context;
    };
    thread_local const PerThread state = [] {
        PerThread created{
            std::unique_ptr<pcre2_jit_stack, JitStackFree>(
                pcre2_jit_stack_create(jit_stack_start, jit_stack_max, nullptr)),
            std::unique_ptr<pcre2_match_context, MatchContextFree>(
                pcre2_match_context_create(nullptr)),
        };
        if (!created.context)
            throw std::bad_alloc();
        pcre2_set_callout(created.context.get(), reject_empty_iteration, nullptr);
        pcre2_set_match_limit(created.context.get(), match_limit);
        // Without a stack of its own the JIT falls back to its small default one; without JIT
        // support the assignment is ignored.
        if (created.jit_stack)
            pcre2_jit_stack_assign(created.context.get(), nullptr, created.jit_stack.get());
        return created;
    }();
    return state.context.get();
}

// A negative code other than "no match": the engine stopped without an answer.
Error gave_up(int rc, std::string_view subject) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(rc, message, sizeof message);
    return Error("URL pattern: the regular expression gave up on a subject of " +
                 std::to_string(subject.size()) + " bytes (" +
                 reinterpret_cast<const char*>(message) + ")");
}

// Match data is per thread and reused, so that matching allocates nothing once it has grown to
// the largest number of groups seen; the compiled code itself is shared read-only.
pcre2_match_data* thread_match_data(std::uint32_t pairs) {
    thread_local std::unique_ptr<pcre2_match_data, MatchDataFree> data;
    thread_local std::uint32_t capacity = 0;
    if (!data || capacity < pairs) {
        capacity = std::max<std::uint32_t>(pairs, 8);
        data.reset(pcre2_match_data_create(capacity, nullptr));
        if (!data)
            throw std::bad_alloc();
    }
    return data.get();
}

// No match, or a subject that is not UTF-8 and so cannot match: either way an answer.
bool no_match(int rc) {
    return rc == PCRE2_ERROR_NOMATCH ||
           (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21);
}

// The DFA matcher finds whether any match exists without trying the ways one by one. It has no
// captures, so the empty-iteration callout cannot work there and is left out; whether a match
// exists does not depend on it, as an empty iteration can always be dropped from a match (a
// backreference could see the difference, and the DFA matcher refuses those).
std::optional<bool> dfa_test(const pcre2_code* code, std::string_view subject) {
    thread_local const std::unique_ptr<pcre2_match_context, MatchContextFree> context = [] {
        std::unique_ptr<pcre2_match_context, MatchContextFree> created(
            pcre2_match_context_create(nullptr));
        if (!created)
            throw std::bad_alloc();
        pcre2_set_match_limit(created.get(), match_limit);
        return created;
    }();
    constexpr std::size_t max_workspace = 1 << 20;
    thread_local std::vector<int> workspace(4096);
    pcre2_match_data* data = thread_match_data(1);
    for (;;) {
        int rc = pcre2_dfa_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                                 0, 0, data, context.get(), workspace.data(), workspace.size());
        // 0: more matches than the match data holds, still a match.
        if (rc >= 0)
            return true;
        if (no_match(rc))
            return false;
        if (rc != PCRE2_ERROR_DFA_WSSIZE || workspace.size() >= max_workspace)
            return std::nullopt;
        workspace.resize(workspace.size() * 4);
    }
}

bool gave_up_backtracking(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
           rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT;
}

} // namespace

void Regex::CodeFree::operator()(pcre2_real_code_8* code) const noexcept {
    pcre2_code_free(code);
}

Result<Regex> Regex::compile(std::string_view ecmascript_source, bool ignore_case) {
    auto translated = translate_ecmascript_regexp(ecmascript_source);
    if (!translated)
        return std::unexpected(std::move(translated.error()));
    // MATCH_UNSET_BACKREF: a backreference to a group that took no part matches the empty
    // string, as in ECMAScript.
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
    if (ignore_case)
        options |= PCRE2_CASELESS;
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->data()), translated->size(), options,
                      &error_code, &error_offset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error_code, message, sizeof message);
        return fail("invalid URL pattern: bad regular expression \"" +
                    std::string(ecmascript_source) + "\" (" +
                    reinterpret_cast<const char*>(message) + ")");
    }
    Regex regex;
    regex.code_.reset(code);
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &regex.capture_count_);
    // Without JIT support PCRE2 interprets; both give the same results.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return regex;
}

Result<bool> Regex::test(std::string_view subject) const {
    pcre2_match_data* data = thread_match_data(1);
    int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                         0, 0, data, thread_match_context());
    // 0 means a match whose groups did not fit: still a match.
    if (rc >= 0)
        return true;
    if (no_match(rc))
        return false;
    if (gave_up_backtracking(rc)) {
        if (const auto decided = dfa_test(code_.get(), subject))
            return *decided;
    }
    return std::unexpected(gave_up(rc, subject));
}

Result<std::optional<std::vector<std::optional<std::string_view>>>>
Regex::exec(std::string_view subject) const {
    pcre2_match_data* data = thread_match_data(capture_count_ + 1);
    int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                         0, 0, data, thread_match_context());
    if (no_match(rc))
        return std::nullopt;
    if (rc < 0)
        return std::unexpected(gave_up(rc, subject));
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    std::vector<std::optional<std::string_view>> groups(capture_count_);
    for (std::uint32_t i = 1; i <= capture_count_; ++i) {
        PCRE2_SIZE begin = ovector[2 * i];
        PCRE2_SIZE end = ovector[2 * i + 1];
        if (i < std::uint32_t(rc) && begin != PCRE2_UNSET)
            groups[i - 1] = subject.substr(begin, end - begin);
    }
    return groups;
}

} // namespace skiff::detail
