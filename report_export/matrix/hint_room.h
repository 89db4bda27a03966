#pragma once
// Room for the wrapped hints of the export options dialogs (the page-range hint): a hint grows
// to hold its text in type a quarter larger than its own, as desktops that scale only their
// fonts show it, and everything below it moves down with the boxes and the window around it.
class QLabel;

namespace quarnel {

void jqGiveHintRoom(QLabel* hint);

}  // namespace quarnel
