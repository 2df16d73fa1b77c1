/*
 * Arranges one command's grants so a check decides each group of same-scoped grants once. The
 * constructor puts grants into classes that share one URL slot (or -1 for a local context), one
 * window-list slot and one webview-list slot. It records each grant's class in class_of_ and
 * copies the grant into that class. match walks the classes in order and remembers, for this call
 * only, each answer for a label list, URL pattern and class. It returns either a view of the
 * single matching class or copies rebuilt in list order. The index keeps a pointer to the grant
 * list.
 */
#include "grant_index.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace skiff::acl {

namespace {

// Per-slot memo of one check: unknown until tested, then no or yes.
enum class Answer : std::uint8_t { unknown, no, yes };

// What one check has found out, by slot. Lists of the usual size keep it on the stack.
class Answers {
  public:
    // Up to inline_slots (16) slots use the inline array; larger counts point slots_ at a heap
    // vector filled with unknown, which is never resized afterwards.
    explicit Answers(std::size_t slots) {
        if (slots > inline_slots) {
            heap_.assign(slots, Answer::unknown);
            slots_ = heap_.data();
        }
    }
    // slots_ may point into this object's own inline_, so a copy would still point into the
    // original's storage.
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    // No bounds check: slot must be below the count given to the constructor.
    Answer& operator[](std::size_t slot) { return slots_[slot]; }

  private:
    static constexpr std::size_t inline_slots = 16;
    std::array<Answer, inline_slots> inline_{};
    std::vector<Answer> heap_;
    Answer* slots_ = inline_.data();
};

// Returns the index of the first entry that same() finds equal to item, or appends &item and
// returns the new index. For example, lists A, B, A2 with A2 equal to A get slots 0, 1, 0. The
// pointer is kept, so item must live as long as distinct does.
template <class T, class Same>
std::uint32_t slot_of(std::vector<const T*>& distinct, const T& item, Same same) {
    const auto found =
        std::ranges::find_if(distinct, [&](const T* known) { return same(*known, item); });
    if (found != distinct.end())
        return static_cast<std::uint32_t>(found - distinct.begin());
    distinct.push_back(&item);
    return static_cast<std::uint32_t>(distinct.size() - 1);
}

} // namespace

// Window and webview lists share the one label_lists_ table, so a window list and a webview list
// with the same texts get the same slot. Class lookup is a linear search on the slot triple.
GrantIndex::GrantIndex(const std::vector<CommandGrant>& grants) : list_(&grants) {
    class_of_.reserve(grants.size());
    for (const CommandGrant& grant : grants) {
        std::int32_t url_pattern = -1;
        if (const auto* remote = std::get_if<RemoteContext>(&grant.context))
            url_pattern = static_cast<std::int32_t>(
                slot_of(url_patterns_, remote->url_pattern, [](const auto& a, const auto& b) {
                    // URL patterns count as the same by compiled identity, not by their source
                    // text.
                    return a.compiled_identity() == b.compiled_identity();
                }));
        const auto same_texts = [](const GlobList& a, const GlobList& b) { return a == b; };
        const std::uint32_t windows = slot_of(label_lists_, grant.window_patterns, same_texts);
        const std::uint32_t webviews = slot_of(label_lists_, grant.webview_patterns, same_texts);
        auto found = std::ranges::find_if(classes_, [&](const GrantClass& known) {
            return known.url_pattern == url_pattern && known.window_patterns == windows &&
                   known.webview_patterns == webviews;
        });
        if (found == classes_.end())
            found = classes_.insert(classes_.end(), GrantClass{url_pattern, windows, webviews, {}});
        found->grants.push_back(grant);
        // Class index for each grant position, which match uses to rebuild list order.
        class_of_.push_back(static_cast<std::uint32_t>(found - classes_.begin()));
    }
}

// Returns nothing as soon as a URL pattern cannot decide, even if earlier classes already matched.
std::optional<MatchedGrants> GrantIndex::match(const Caller& caller) const {
    // The same label_lists_ slots need separate tables because a list is tested against the window
    // label in one and the webview label in the other.
    Answers window_answers(label_lists_.size());
    Answers webview_answers(label_lists_.size());
    Answers url_answers(url_patterns_.size());
    Answers class_answers(classes_.size());
    const auto list_matches = [&](Answers& answers, std::uint32_t slot, std::string_view label) {
        Answer& answer = answers[slot];
        if (answer == Answer::unknown)
            answer = label_lists_[slot]->any_matches(label) ? Answer::yes : Answer::no;
        return answer == Answer::yes;
    };

    // matched counts matching classes; first keeps the earliest one's index for the one-class
    // case.
    std::size_t matched = 0;
    std::size_t first = 0;
    for (std::size_t index = 0; index < classes_.size(); ++index) {
        // A class passes the label step when its webview list matches the webview label, or else
        // its window list matches the window label.
        const GrantClass& grant_class = classes_[index];
        // The label test is the cheaper one, so it goes first; the outcome is the same either
        // way, but a URL that a pattern cannot decide for refuses only where labels match.
        if (!list_matches(webview_answers, grant_class.webview_patterns, caller.webview_label) &&
            !list_matches(window_answers, grant_class.window_patterns, caller.window_label))
            continue;
        // A local-context class accepts only local origins, and a URL class accepts only non-local
        // ones.
        if (grant_class.url_pattern < 0) {
            if (!caller.origin.is_local())
                continue;
        } else {
            if (caller.origin.is_local())
                continue;
            Answer& answer = url_answers[static_cast<std::size_t>(grant_class.url_pattern)];
            if (answer == Answer::unknown) {
                const auto tested =
                    url_patterns_[static_cast<std::size_t>(grant_class.url_pattern)]->test(
                        *caller.origin.url());
                // An empty optional from test means undecided, which aborts the whole check.
                if (!tested)
                    return std::nullopt;
                answer = *tested ? Answer::yes : Answer::no;
            }
            if (answer == Answer::no)
                continue;
        }
        class_answers[index] = Answer::yes;
        // Post-increment, so first is set only by the first matching class.
        if (matched++ == 0)
            first = index;
    }

    if (matched == 0)
        return MatchedGrants{};
    // One class: its grants are already in list order and live as long as the index, so a view
    // suffices.
    if (matched == 1)
        return MatchedGrants::view(classes_[first].grants);
    // Several classes interleave in the list: copies, in list order.
    std::vector<CommandGrant> copies;
    // Example: g0 in class 0, g1 in class 1, g2 in class 0; with both classes matched, the copies
    // are g0, g1, g2.
    for (std::size_t index = 0; index < list_->size(); ++index) {
        if (class_answers[class_of_[index]] == Answer::yes)
            copies.push_back((*list_)[index]);
    }
    return MatchedGrants::owning(std::move(copies));
}

} // namespace skiff::acl
