#include "languages/SharedText.h"

#include <mutex>
#include <set>
#include <string>

namespace {

// By length first: the texts are a few characters, and most differ in length.
struct CByText {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return std::char_traits<char16_t>::compare(a.utf16(), b.utf16(), std::size_t(a.size())) < 0;
    }
};

} // namespace

CSharedText::CSharedText(QStringView text)
{
    if (text.isEmpty())
        return;
    // A page's rules name a handful of texts, so the set stays small; found
    // without making a string, as a scan asks with a piece of its line.
    static std::mutex mutex;
    static std::set<QString, CByText>& shared = *new std::set<QString, CByText>;
    const std::lock_guard lock(mutex);
    auto found = shared.find(text);
    if (found == shared.end())
        found = shared.insert(text.toString()).first;
    m_text = &*found;
}
