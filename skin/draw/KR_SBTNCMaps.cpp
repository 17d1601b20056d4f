// The caption-button pictures as drawn: the plain set one role per text (states normal, hot,
// pressed, disabled from left to right), and the pixel classes of the skinned sets (roles close,
// help, maximize, minimize, restore from left to right).
#include "skin/draw/KR_SBTNCMaps.h"

namespace kv {

// ParsePlainSet cuts this text into pictures 19 letters wide with 3 blanks between them, so a row
// has 4 * 19 + 3 * 3 = 85 letters and picture s starts at letter 22 * s. The frame looks raised
// because its top and left are white and its bottom and right grey; the pressed picture swaps the
// two and leaves the cross where it was. Hot differs from normal only by R in place of m, and
// pressed fills the same shape with black. Disabled keeps just a grey left edge and a white right
// edge, with bare face between them.
extern const char kPlainCloseMap[] = R"(
oooooooooooooooooog   oooooooooooooooooog   ggggggggggggggggggo   oooooooooooooooooog
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o...##.......##...g   o...##.......##...g   g...##.......##...o   o...gg.......gg...g
o...#mm.....#mm...g   o...#RR.....#RR...g   g...###.....###...o   o...g.o.....g.o...g
o....#mm...#mm....g   o....#RR...#RR....g   g....###...###....o   o....g.o...g.o....g
o.....#mm.#mm.....g   o.....#RR.#RR.....g   g.....###.###.....o   o.....g.o.g.o.....g
o......#mmmm......g   o......#RRRR......g   g......#####......o   o......g.o.o......g
o.......#mm.......g   o.......#RR.......g   g.......###.......o   o.......g.o.......g
o......#mmmm......g   o......#RRRR......g   g......#####......o   o......g.o.o......g
o.....#mm.#mm.....g   o.....#RR.#RR.....g   g.....###.###.....o   o.....g.o.g.o.....g
o....#mm...#mm....g   o....#RR...#RR....g   g....###...###....o   o....g.o...g.o....g
o...#mm.....#mm...g   o...#RR.....#RR...g   g...###.....###...o   o...g.o.....g.o...g
o...mm.......#m...g   o...RR.......#R...g   g...##.......##...o   o...oo.......oo...g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
ogggggggggggggggggg   ogggggggggggggggggg   goooooooooooooooooo   ogggggggggggggggggg
)";

// Help is role 1, so these four become elements 4 to 7 of the plain set. Normal, hot and pressed
// share one shape and differ inside it by n, B and #. The disabled mark sits one column further
// left: its top stroke is grey in columns 7 to 9 of row 3, where the others have black in 8 to 10,
// and its white edge reaches row 15, one row below their dot. It therefore can't be had by
// swapping letters in the normal picture, and a change to the shape has to be drawn there
// separately.
extern const char kPlainHelpMap[] = R"(
oooooooooooooooooog   oooooooooooooooooog   ggggggggggggggggggo   oooooooooooooooooog
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.......###.......g   o.......###.......g   g.......###.......o   o......gggo.......g
o......#nnnn......g   o......#BBBB......g   g......#####......o   o.....g....o......g
o.....#nn.#nn.....g   o.....#BB.#BB.....g   g.....###.###.....o   o....g..og..o.....g
o.....#n...#n.....g   o.....#B...#B.....g   g.....##...##.....o   o....ggo..g.o.....g
o.........#nn.....g   o.........#BB.....g   g.........###.....o   o........g..o.....g
o........#nn......g   o........#BB......g   g........###......o   o.......g..o......g
o.......#nn.......g   o.......#BB.......g   g.......###.......o   o......g..o.......g
o.......#n........g   o.......#B........g   g.......##........o   o......g.o........g
o.......#n........g   o.......#B........g   g.......##........o   o......ggo........g
o.................g   o.................g   g.................o   o.................g
o.......##........g   o.......##........g   g.......##........o   o......gg.........g
o.......#n........g   o.......#B........g   g.......##........o   o......g.o........g
o.................g   o.................g   g.................o   o.......oo........g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
ogggggggggggggggggg   ogggggggggggggggggg   goooooooooooooooooo   ogggggggggggggggggg
)";

// The window outline spans columns and rows 4 to 14, and the grey line one pixel to the right and
// below, out to 15, is its shadow. The same shadow falls inside along row 5 and column 5, which
// leaves an 8 x 8 pane from 6 to 13. Hot dithers that pane with white where x + y is even, as at
// (6, 6) and (7, 7); pressed dithers it with grey where x + y is odd, as at (7, 6) and (6, 7).
// Disabled turns the outline grey and the shadow white over a bare pane.
extern const char kPlainMaximizeMap[] = R"(
oooooooooooooooooog   oooooooooooooooooog   ggggggggggggggggggo   oooooooooooooooooog
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o...###########...g   o...###########...g   g...###########...o   o...ggggggggggg...g
o...#ggggggggg#g..g   o...#ggggggggg#g..g   g...#ggggggggg#g..o   o...gooooooooogo..g
o...#g........#g..g   o...#go.o.o.o.#g..g   g...#g.g.g.g.g#g..o   o...go........go..g
o...#g........#g..g   o...#g.o.o.o.o#g..g   g...#gg.g.g.g.#g..o   o...go........go..g
o...#g........#g..g   o...#go.o.o.o.#g..g   g...#g.g.g.g.g#g..o   o...go........go..g
o...#g........#g..g   o...#g.o.o.o.o#g..g   g...#gg.g.g.g.#g..o   o...go........go..g
o...#g........#g..g   o...#go.o.o.o.#g..g   g...#g.g.g.g.g#g..o   o...go........go..g
o...#g........#g..g   o...#g.o.o.o.o#g..g   g...#gg.g.g.g.#g..o   o...go........go..g
o...#g........#g..g   o...#go.o.o.o.#g..g   g...#g.g.g.g.g#g..o   o...go........go..g
o...#g........#g..g   o...#g.o.o.o.o#g..g   g...#gg.g.g.g.#g..o   o...go........go..g
o...###########g..g   o...###########g..g   g...###########g..o   o...gggggggggggo..g
o....ggggggggggg..g   o....ggggggggggg..g   g....ggggggggggg..o   o....ooooooooooo..g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
ogggggggggggggggggg   ogggggggggggggggggg   goooooooooooooooooo   ogggggggggggggggggg
)";

// The bar covers columns 4 to 13 and rows 11 to 15, and its inner 8 x 3 pixels tell the states
// apart. Normal mixes black with grey where x + y is odd, as at (5, 12); hot mixes face with grey
// where it is even, as at (6, 12); pressed is solid black. These three have no shadow, unlike the
// maximize and restore symbols. Disabled does carry a white one, so it reaches column 14 and row
// 16, one pixel beyond the others, and any move of the bar must leave room for it inside the
// frame.
extern const char kPlainMinimizeMap[] = R"(
oooooooooooooooooog   oooooooooooooooooog   ggggggggggggggggggo   oooooooooooooooooog
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o...##########....g   o...##########....g   g...##########....o   o...gggggggggg....g
o...#g#g#g#g##....g   o...#.g.g.g.g#....g   g...##########....o   o...goooooooogo...g
o...##g#g#g#g#....g   o...#g.g.g.g.#....g   g...##########....o   o...go.......go...g
o...#g#g#g#g##....g   o...#.g.g.g.g#....g   g...##########....o   o...go.......go...g
o...##########....g   o...##########....g   g...##########....o   o...ggggggggggo...g
o.................g   o.................g   g.................o   o....oooooooooo...g
o.................g   o.................g   g.................o   o.................g
ogggggggggggggggggg   ogggggggggggggggggg   goooooooooooooooooo   ogggggggggggggggggg
)";

// Two windows overlap: the rear one spans columns 6 to 14 and rows 3 to 12, the front one columns
// 3 to 11 and rows 6 to 14, and the front hides what it covers, its shadow in column 12 included.
// In the hot picture the panes are dithered in opposite phase: white falls on even x + y in the
// rear, as at (9, 5), and on odd x + y in front, as at (5, 8). In the pressed picture grey falls
// on even x + y in both. Moving a window by an odd number of pixels flips its phase, so redraw its
// pattern along with it.
extern const char kPlainRestoreMap[] = R"(
oooooooooooooooooog   oooooooooooooooooog   ggggggggggggggggggo   oooooooooooooooooog
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
o.....#########...g   o.....#########...g   g.....#########...o   o.....ggggggggg...g
o.....#ggggggg#g..g   o.....#ggggggg#g..g   g.....#ggggggg#g..o   o.....gooooooogo..g
o.....#g......#g..g   o.....#g.o.o.o#g..g   g.....#g.g.g.g#g..o   o.....go......go..g
o..#########..#g..g   o..#########o.#g..g   g..#########g.#g..o   o..ggggggggg..go..g
o..#ggggggg#g.#g..g   o..#ggggggg#go#g..g   g..#ggggggg#gg#g..o   o..gooooooogo.go..g
o..#g......#g.#g..g   o..#go.o.o.#g.#g..g   g..#g.g.g.g#g.#g..o   o..go......go.go..g
o..#g......#g.#g..g   o..#g.o.o.o#go#g..g   g..#gg.g.g.#gg#g..o   o..go......go.go..g
o..#g......#g.#g..g   o..#go.o.o.#g.#g..g   g..#g.g.g.g#g.#g..o   o..go......go.go..g
o..#g......#g.#g..g   o..#g.o.o.o#go#g..g   g..#gg.g.g.#gg#g..o   o..go......go.go..g
o..#g......####g..g   o..#go.o.o.####g..g   g..#g.g.g.g####g..o   o..go......ggggo..g
o..#g......#gggg..g   o..#g.o.o.o#gggg..g   g..#gg.g.g.#gggg..o   o..go......goooo..g
o..#########g.....g   o..#########g.....g   g..#########g.....o   o..gggggggggo.....g
o...ggggggggg.....g   o...ggggggggg.....g   g...ggggggggg.....o   o...ooooooooo.....g
o.................g   o.................g   g.................o   o.................g
o.................g   o.................g   g.................o   o.................g
ogggggggggggggggggg   ogggggggggggggggggg   goooooooooooooooooo   ogggggggggggggggggg
)";

// These letters name parts, not colours: PaintSet reads the same five shapes for every set and
// state, so an edit here changes all seven sets. Picture r starts at letter 24 * r, and a row has
// 5 * 21 + 4 * 3 = 117 letters. Column order matters, because role 0 takes the close face colours
// and role 4 has its channels rounded. In close, pixel (10, 9) is letter 10 * 21 + 9 = 219 of its
// picture, an X, and takes Cross. An unknown letter falls through to the face colour. L lies left
// of and below the D lines, so it must move with them.
extern const char kSkinnedClassMap[] = R"(
cc+++++++++++++++++cc   cc+++++++++++++++++cc   cc+++++++++++++++++cc   cc+++++++++++++++++cc   cc+++++++++++++++++cc
c+.................+c   c+.................+c   c+.................+c   c+.................+c   c+.................+c
+...................+   +...................+   +...................+   +...................+   +...................+
+...................+   +...................+   +...................+   +...................+   +...................+
+....EE.......EE....+   +........DDD........+   +...................+   +...................+   +.....DDDDDDDDDD....+
+....XXE.....EXX....+   +.......DMMMD.......+   +....DDDDDDDDDDD....+   +...................+   +....LMMMMMMMMMD....+
+....XXXE...EXXX....+   +......DMMLMMD......+   +...LMMMMMMMMMMD....+   +...................+   +....LD.......LD....+
+.....XXXE.EXXX.....+   +.....LMML.LMM......+   +...LMMMMMMMMMMD....+   +...................+   +....LD.......LD....+
+......XXXEXXX......+   +.....LLL..DMM......+   +...LDLLLLLLLLLD....+   +...................+   +...DDDDDDDDDDLD....+
+.......XXXXX.......+   +.........DMML......+   +...LD........LD....+   +...................+   +..LMMMMMMMMMDLD....+
+.......EXXXE.......+   +........DMML.......+   +...LD........LD....+   +...................+   +..LD.......LDLD....+
+......EXXXXXE......+   +........MML........+   +...LD........LD....+   +...................+   +..LD.......LDLD....+
+.....EXXX.XXXE.....+   +........MM.........+   +...LD........LD....+   +...................+   +..LD.......LDLD....+
+....EXXX...XXXE....+   +...................+   +...LD........LD....+   +...LDDDDDDD........+   +..LD.......LDDD....+
+...EXXX.....XXXE...+   +........DD.........+   +...LD........LD....+   +...LMMMMMMD........+   +..LD.......LDLL....+
+....XX.......XX....+   +.......LMD.........+   +...LDDDDDDDDDDD....+   +...LMMMMMMD........+   +..LD.......LD......+
+...................+   +.......LLL.........+   +...LLLLLLLLLLLL....+   +...LLLLLLLL........+   +..LDDDDDDDDDD......+
+...................+   +...................+   +...................+   +...................+   +..LLLLLLLLLLL......+
+...................+   +...................+   +...................+   +...................+   +...................+
c+.................+c   c+.................+c   c+.................+c   c+.................+c   c+.................+c
cc+++++++++++++++++cc   cc+++++++++++++++++cc   cc+++++++++++++++++cc   cc+++++++++++++++++cc   cc+++++++++++++++++cc
)";

}  // namespace kv
