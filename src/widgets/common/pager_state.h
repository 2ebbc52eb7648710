#pragma once

// Where the page navigation of a paged screen stands: the page shown and whether the reader can
// go back and on. A screen rebuilds its pagination bars only when this changes, so that the
// buttons of an unchanged bar, and a press on one of them, stay as they are.
struct PagerState {
    int page = 0;
    bool back = false;
    bool next = false;

    bool operator==(const PagerState&) const = default;
};
