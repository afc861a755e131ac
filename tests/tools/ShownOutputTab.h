#pragma once

#include "tools/OutputEditPanel.h"

#include <QMainWindow>

// An output tab alone in a window of `width` by `height`, shown.
struct CShownOutputTab {
    CShownOutputTab(int width, int height)
        : edit(new COutputEditPanel(&window))
    {
        window.setCentralWidget(edit);
        window.resize(width, height);
        window.show();
    }
    QMainWindow window;
    COutputEditPanel* edit;
};
