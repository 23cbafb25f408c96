/*
 * A plain widget that sets nothing but its object name.
 */
#include "shell/root/RootView.h"

RootView::RootView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rootView"));
}
