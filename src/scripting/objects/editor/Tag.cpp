/*
 * Answers a script's questions about one tag in the document's tag chain. Each getter starts with
 * an empty value and hands WithTag a piece of work, which looks up the live tag on the
 * user-interface thread and fills the value in. A missing reference or a vanished tag therefore
 * leaves the answer empty. GetParent wraps the enclosing tag in a new handle, so scripts can climb
 * outwards step by step.
 */
#include "scripting/objects/editor/Tag.h"

#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/Range.h"
#include "text/LineTags.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

#include <QCoreApplication>

using namespace platform;

const RuntimeClass CXTag::classCXTag { "CXTag", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXTag> };
static const RegisterRuntimeClass registerTag(CXTag::classCXTag);

namespace {

// Runs the work with the live tag on the user-interface thread; nothing
// when the tag went.
template <class F> void WithTag(CSyntaxTagRef* ref, F&& work)
{
    if (!ref)
        return;
    // The tag is looked up inside the marshalled work, because it may go before that work gets its
    // turn.
    RunOnUiThread([&] {
        if (CSyntaxTag* tag = ref->Tag())
            work(*tag);
    });
}

// The element that encloses a markup tag: walking back, end tags close one
// element each and an open tag with an end tag of its own opens one; the
// first that leaves one open encloses the tag. Other tags take the region
// that encloses them.
CSyntaxTag* EnclosingTag(CSyntaxTag& tag)
{
    if (!tag.IsMarkupTag() || !tag.Line())
        return tag.GetParent(false);
    int balance = 0;
    for (auto* line = const_cast<CTextLine*>(tag.Line()); line; line = line->PrevInDocument()) {
        if (!line->HasTags())
            continue;
        // For <c> in <a><b></b><c>, the walk meets </b> (-1), <b> (0), then <a> (1), which is
        // returned.
        for (CSyntaxTag* other = line->Tags().back(); other; other = CLineTags::Before(other)) {
            if (!CSyntaxTag::IsBefore(other, &tag) || !(other->IsMarkupTag() || other->IsMarkupEndTag()))
                continue;
            if (other->IsMarkupEndTag())
                --balance;
            else if (other->FindPartner() && ++balance > 0)
                return other;
        }
    }
    return nullptr;
}

} // namespace

CXTag::CXTag(CSyntaxTag* tag)
    : m_ref(tag ? tag->GetRef() : nullptr)
{
}

CXTag::~CXTag()
{
    if (!m_ref)
        return;
    // Copied to a local because the queued call may run after this object is destroyed; without an
    // application object there is no queue, so the release happens at once.
    CSyntaxTagRef* ref = m_ref;
    if (MessageHub::Instance().IsUiThread() || !qApp)
        ref->Release();
    else
        QMetaObject::invokeMethod(
            qApp, [ref] { ref->Release(); }, Qt::QueuedConnection);
}

const MemberTable& CXTag::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXTag::GetRange>(u"range"), // 1
        ReadOnlyProperty<&CXTag::GetType>(u"type"), // 2
        Method<&CXTag::GetTagName>(u"getTagName"), // 3
        Method<&CXTag::GetParent>(u"getParent"), // 4
    };
    return table;
}

Variant CXTag::GetRange() const
{
    Variant range;
    WithTag(m_ref, [&](CSyntaxTag& tag) {
        // A tag without a partner gets (-1, -1) as its range end.
        const CSyntaxTag* partner = tag.FindPartner();
        range = MakeRangeValue(tag.Position(), partner ? partner->Position() : CTextPos(-1, -1));
    });
    return range;
}

Variant CXTag::GetTagName() const
{
    Variant name;
    WithTag(m_ref, [&](CSyntaxTag& tag) {
        if (!tag.Line())
            return;
        const QString text = tag.GetTextPtr();
        // The opening bracket stays in the name: <div class="x"> gives "<div". Other text is cut
        // at its first space.
        qsizetype end = 0;
        if (text.startsWith(u'<')) {
            end = 1;
            while (end < text.size() && text[end] != u' ' && text[end] != u'>' && text[end] != u'/')
                ++end;
        } else {
            while (end < text.size() && text[end] != u' ')
                ++end;
        }
        name = Variant(text.left(end));
    });
    return name;
}

Variant CXTag::GetParent() const
{
    Variant parent;
    WithTag(m_ref, [&](CSyntaxTag& tag) {
        if (CSyntaxTag* opener = EnclosingTag(tag))
            parent = Variant(DispatchPtr(new CXTag(opener)));
    });
    return parent;
}
