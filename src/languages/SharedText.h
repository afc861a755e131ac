#pragma once

#include <QString>
#include <QStringView>

// A short fixed text that many tags of a page keep, each the same few
// characters (the "%>" that ends every server block, a comment's opener, a
// template's directive characters). One copy of each text serves every tag
// that has it, for the life of the process, and a tag keeps a pointer to it:
// a string of its own cost each such tag 16 bytes more, on tags a large page
// holds by the hundred thousand. Copies are only added and never go, since
// tags freed late at exit may still point into them. Reads like the const
// string it stands for; an empty text is no copy at all. Any thread.
class CSharedText {
public:
    CSharedText() = default;
    // Finds or makes the copy: a look-up in a small set, so a tag made often
    // takes a copy another tag already holds where it can.
    CSharedText(QStringView text);
    CSharedText(const QString& text)
        : CSharedText(QStringView(text))
    {
    }

    const QString& Text() const noexcept { return m_text ? *m_text : s_empty; }
    operator const QString&() const noexcept { return Text(); }
    operator QStringView() const noexcept { return m_text ? QStringView(*m_text) : QStringView(); }
    bool isEmpty() const noexcept { return !m_text; }
    qsizetype size() const noexcept { return m_text ? m_text->size() : 0; }

private:
    static inline constinit const QString s_empty;

    const QString* m_text = nullptr;
};
