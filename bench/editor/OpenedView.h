#pragma once

#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"

#include <QSize>
#include <QString>
#include <QTest>
#include <memory>

// What the editor benchmarks and the open probe share: a file loaded into a
// source document as a script would load it (no questions asked), and a view
// of it shown at a size with its first paint done.
namespace openedview {

inline std::unique_ptr<CSourceDoc> Load(const QString& path)
{
    auto document = std::make_unique<CSourceDoc>();
    if (!document->LoadFile(path, LoadMode::Quiet))
        return nullptr;
    return document;
}

inline std::unique_ptr<CSourceEdit> ShowView(CSourceDoc& document, QSize size)
{
    auto view = std::make_unique<CSourceEdit>();
    document.AddView(view.get());
    view->OnInitialUpdate();
    view->resize(size);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    view->viewport()->repaint();
    return view;
}

} // namespace openedview
