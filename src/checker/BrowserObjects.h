#pragma once

#include "checker/ObjectModel.h"

#include <initializer_list>
#include <utility>

// The objects a browser gives a page script, as nodes with fixed members and
// methods: the window with its document, history and location, Math and
// navigator, and the arrays that stand for browser collections. Scripts find
// their names on them, and calls of their methods yield nodes of the result
// class. Each object builds its members and methods when it is made; the
// maker names it.

// The base of the browser objects and the HTML elements.
class CHtmlOM : public CObjectModel {
    OBJECT_MODEL_CLASS(CHtmlOM)

public:
    CHtmlOM() = default;
    explicit CHtmlOM(PositionRecord position)
        : CObjectModel(position)
    {
    }

protected:
    // Built-in members of the common kinds, each with its kind word.
    void AddStringMember(const QString& name, int kind = 1);
    void AddStringMembers(std::initializer_list<QStringView> names);
    void AddNumberMember(const QString& name, int kind = 1);
    void AddBooleanMember(const QString& name);
    // A built-in method; with a result class its call yields a new node of it.
    void AddBuiltInMethod(const QString& name, const platform::RuntimeClass* resultClass = nullptr,
        std::initializer_list<std::pair<QStringView, QStringView>> arguments = {});
    // Methods without arguments and without a result.
    void AddBuiltInMethods(std::initializer_list<QStringView> names);
};

// A browser collection: its elements in the order they were added, and a
// "length" member that counts them.
class CHtmlArrayOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlArrayOM)

public:
    CHtmlArrayOM();
    void AppendElement(CObjectModel* node) { m_elements.push_back(node); }
    void RemoveAllElements() { m_elements.clear(); }
    int ElementCount() const noexcept { return int(m_elements.size()); }
    // The element at the index; null outside the array.
    CObjectModel* GetElementAt(int index) const;
    CObjectModel* FindElementByName(QStringView key, NameCompare compare) const;
    void ReplaceElement(CObjectModel* oldNode, CObjectModel* newNode);

protected:
    // After the members, the methods (each with its place) and the elements.
    void AppendDumpChildren(std::vector<DumpChild>& children) override;

private:
    std::vector<CObjectModel*> m_elements; // not owned
};

class CWindowOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CWindowOM)

public:
    CWindowOM();
    // "parent", "self", "top" and "window" name windows before the members.
    CObjectModel* FindMember(QStringView name, NameCompare compare) override;
    CObjectModel* GetMemberKind(QStringView name, int& kind, NameCompare compare) override;
    void AddFrame(CObjectModel* node);

private:
    CObjectModel* FindWindowName(QStringView name, NameCompare compare);
};

class CDocumentOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CDocumentOM)

public:
    CDocumentOM();
    // A name that is no member is looked up among the document's forms.
    CObjectModel* FindMember(QStringView name, NameCompare compare) override;
    CObjectModel* GetMemberKind(QStringView name, int& kind, NameCompare compare) override;
    void AddForm(CObjectModel* node);
    void AddAnchor(CObjectModel* node);
    void AddLink(CObjectModel* node);

private:
    void AppendTo(QStringView arrayName, CObjectModel* node);
};

class CHistoryOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHistoryOM)

public:
    CHistoryOM();
};

class CLocationOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CLocationOM)

public:
    CLocationOM();
};

class CMathOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CMathOM)

public:
    CMathOM();
};

class CHtmlNavigatorOM : public CHtmlOM {
    OBJECT_MODEL_CLASS(CHtmlNavigatorOM)

public:
    CHtmlNavigatorOM();
};

// The array member of a node, found with regard to case, or null.
CHtmlArrayOM* ArrayMember(CObjectModel& node, QStringView name);
