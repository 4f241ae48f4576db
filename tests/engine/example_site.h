// The two pages of the small example site the survey and report tests share:
// index.html links three images, a mouse-over image that is missing, a page
// and a background, and holds the marker "&&&"; page2.html links index.html
// with an anchor, a PDF in a subfolder and the same background.
#pragma once

namespace sweepkit::testing {

inline constexpr char kExampleIndex[] =
    "<html><body background=\"img/bg.gif\">\n"
    "<a href=\"page2.html\" onmouseover=\"swap('b1', 'img/b1_on.gif')\"><img "
    "src=\"img/b1.gif\"></a>\n"
    "<img src=\"img/logo.gif\"><!-- &&& -->\n"
    "</body></html>\n";

inline constexpr char kExamplePage2[] =
    "<html><body background=\"img/bg.gif\">\n"
    "<a href=\"index.html#top\">Top</a> <a href=\"data/list.pdf\">List</a>\n"
    "</body></html>\n";

}  // namespace sweepkit::testing
