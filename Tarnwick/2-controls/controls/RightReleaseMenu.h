#pragma once
// Context menus open when the right button is released, as the system's trees and lists tell
// their window (NM_RCLICK) and as a window's own menu comes (WM_CONTEXTMENU follows the
// release), never at the press.
#include <QPoint>
#include <functional>

class QAbstractItemView;
class QWidget;

// A tree's or list's right press neither selects nor opens anything; the release over its
// items' area calls `open` with the point in the viewport (no `open`: the release does nothing).
void OpenMenuOnRightRelease(QAbstractItemView* view, std::function<void(QPoint)> open);
// A window's right press still reaches the window (which may make itself active); the release
// over it calls `open` with the point in the window.
void OpenMenuOnRightRelease(QWidget* window, std::function<void(QPoint)> open);
