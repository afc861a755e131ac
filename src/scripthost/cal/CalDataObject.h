#pragma once

#include "platform/automation/DispatchEx.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// The expando object of CAL data: members are added by name as scripts put
// them, kept in creation order, deleted by clearing and hiding (a member set
// again after a delete keeps its old identifier), read and called by both
// script engines and by the program. Used on the thread of the script that
// uses its generator context.
class CCALDataObject : public platform::DispatchEx {
public:
    static platform::DispatchRef<CCALDataObject> Create();

    std::optional<platform::DispId> GetIdOfName(QStringView name) override;
    QString GetNameOfId(platform::DispId id) override;
    platform::HResult Invoke(platform::DispId id, platform::InvokeFlags flags, platform::DispParams& params,
        platform::Variant* result, platform::ExcepInfo* exception) override;
    std::optional<platform::DispId> GetDispId(QStringView name, platform::NameFlags flags) override;
    void DeleteMemberByName(QStringView name, platform::NameFlags flags) override;
    std::optional<platform::DispId> GetNextDispId(platform::DispId id) override;

    // For the program: the value of a member (empty when missing or deleted),
    // and a put that creates the member.
    platform::Variant Value(QStringView name);
    void SetValue(QStringView name, const platform::Variant& value);
    void DeleteMember(QStringView name) { DeleteMemberByName(name, platform::NameCaseSensitive); }

protected:
    CCALDataObject() = default;
    ~CCALDataObject() override = default;
    // Runs before every lookup by name; resource objects fill themselves here.
    virtual void BeforeLookup() { }

private:
    struct Member {
        QString name;
        platform::DispId id;
        platform::Variant value;
        bool deleted = false;
    };
    Member* Find(QStringView name, platform::NameFlags flags);
    Member* FindId(platform::DispId id);
    platform::HResult CallMember(Member& member, platform::DispParams& params, platform::Variant* result,
        platform::ExcepInfo* exception);

    // Looks names up by view, so that a lookup makes no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(QStringView name) const noexcept { return qHash(name); }
    };

    std::vector<Member> m_members; // in creation order
    std::unordered_map<QString, std::size_t, NameHash, std::equal_to<>>
        m_byName; // exact name to index in m_members
    platform::DispId m_nextId = 0;
};

// A name path through data objects: the object that holds the last
// component, and that component; null object when the walk stops.
struct CCALPathEnd {
    platform::DispatchRef<CCALDataObject> holder;
    QString last;
    // When the walk stopped at a member whose value is no data object (a
    // number, a text, a script's own object): the path up to that member.
    QString blocked;
};
// Walks every component but the last from `root`; empty members on the way
// get new data objects; missing ones are created only with `ensure`.
CCALPathEnd WalkCalPath(CCALDataObject& root, const QString& path, bool ensure);
// The error of storing `name` where the walk was blocked.
QString CalPathBlockedMessage(const QString& name, const CCALPathEnd& end);

// The values a runtime, apply or getProperties run sets, so that ending the
// run restores what was there before. A target scope stores into its target
// object instead and saves nothing. The base scope of a context is never ended.
class CCALScope {
public:
    explicit CCALScope(CCALScope* parent, platform::DispatchRef<CCALDataObject> target = {});

    CCALScope* Parent() const noexcept { return m_parent; }
    // setValueEx through this scope, with the context's data object; the
    // error text when the name's path goes through a value that takes no
    // members (nothing is stored or saved then).
    [[nodiscard]] std::optional<QString> Store(
        CCALDataObject& data, const QString& name, const platform::Variant& value);
    // Puts back what the scope saved, in the order it was saved; a path that
    // goes through a value taking no members now is passed over.
    void Restore(CCALDataObject& data);

private:
    struct Saved {
        QString path;
        platform::Variant value;
    };
    bool IsRecorded(QString name) const;

    CCALScope* m_parent;
    platform::DispatchRef<CCALDataObject> m_target;
    std::vector<Saved> m_saved;
    QStringList m_recorded;
};

// A data object that a resource program fills: on the first lookup by name
// it runs `evaluate` once, then answers from what that put into it.
class CCALResource final : public CCALDataObject {
public:
    static platform::DispatchRef<CCALResource> Create(std::function<void(CCALResource&)> evaluate);

protected:
    void BeforeLookup() override;

private:
    explicit CCALResource(std::function<void(CCALResource&)> evaluate)
        : m_evaluate(std::move(evaluate))
    {
    }
    std::function<void(CCALResource&)> m_evaluate; // emptied once it ran
};
