#pragma once
// Room for the wrapped hints of the export options dialogs (the page-range hint): a hint grows
// to hold its text in type a quarter larger than its own, as desktops that scale only their
// fonts show it, and everything below it moves down with the boxes and the window around it.
class QLabel;
class QWidget;

namespace quarnel {

void jqGiveHintRoom(QLabel* hint);

// Room for every label and check box of an options dialog at the font it is shown in: a check
// box or label wider than its place takes the width its text needs, what stands right of it
// in its row moves right with its whole column, the boxes around grow to hold what they hold,
// and the window grows with its buttons at the right. Desktops give the dialogs wider fonts
// than the ones their places were measured for.
void jqGiveTextRoom(QWidget* window);

}  // namespace quarnel
