// Answers the program's message boxes from a second thread, the way a user
// would: it waits for each box with the given title, records its text and
// presses the button of the next answer.
#pragma once
#include <string>
#include <vector>

// Starts watching; answers are button identifiers (IDOK, IDYES, IDNO,
// IDCANCEL), used in order. A box beyond the answers is recorded and closed
// with No, Cancel or OK, whichever it has first.
void box_watch_start(const std::vector<int> &answers, const char *title = "Ombrix Self-Extractor");
// Stops watching and returns the texts of the boxes seen, in order.
std::vector<std::string> box_watch_stop();
// The owner windows of the boxes that the last watch saw, in order (null for
// a box without owner). Valid after box_watch_stop.
std::vector<void *> box_watch_owners();
// How the boxes that the last watch saw looked (see box_look), in order.
// Valid after box_watch_stop.
std::vector<std::string> box_watch_looks();
