#pragma once
// The controls of the tool panels (Fit, Fold Time Series), made the one way:
// placed at fixed pixel positions like the rest of the window, and named so
// that the window driver and the tests find them by name.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace orv::panel {

inline QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption, int x, int y, int w) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 24);
    return b;
}

inline QLineEdit* box(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                      const QString& tip) {
    auto* b = new QLineEdit(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 20);
    b->setToolTip(tip);
    return b;
}

inline QComboBox* list(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w,
                       const QString& tip) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 20);
    c->addItems(items);
    c->setToolTip(tip);
    return c;
}

}  // namespace orv::panel
