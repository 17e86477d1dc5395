/*
 * Builds a page's operators while tracking the matrix they add up to. Each transform goes through
 * concat(), which updates the matrix and writes the same operands as cm; save() and restore()
 * write q and Q and stack the matrix together with the lengths of defPitch(). Those lengths come
 * from the tracked matrix and the page size, so a cm, q or Q appended straight to content() would
 * put them out of step.
 */
#include "pdf/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavox::pdf {

Matrix Matrix::after(const Matrix& first) const {
  // Row vectors, as PostScript: p' = p * first * this.
  return {first.a * a + first.b * c,       first.a * b + first.b * d,       first.c * a + first.d * c,
          first.c * b + first.d * d,       first.e * a + first.f * c + e,   first.e * b + first.f * d + f};
}

Matrix Matrix::inverse() const {
  const double det = a * d - b * c;
  return {d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
}

void Canvas::concat(const Matrix& m) {
  // The newest matrix acts on a point first, as cm does: after translate(10, 0) and scale(2), x =
  // 3 lands at 6 + 10 = 16.
  ctm_ = ctm_.after(m);
  appendNumber(content_, m.a, 6);
  content_ += ' ';
  appendNumber(content_, m.b, 6);
  content_ += ' ';
  appendNumber(content_, m.c, 6);
  content_ += ' ';
  appendNumber(content_, m.d, 6);
  content_ += ' ';
  appendNumber(content_, m.e);
  content_ += ' ';
  appendNumber(content_, m.f);
  content_ += " cm\n";
}

void Canvas::translate(double x, double y) { concat({1, 0, 0, 1, x, y}); }
void Canvas::rotate90() { concat({0, 1, -1, 0, 0, 0}); }
void Canvas::scale(double s) { concat({s, 0, 0, s, 0, 0}); }

void Canvas::save() {
  saved_.push_back({ctm_, defined_});
  content_ += "q\n";
}

void Canvas::restore() {
  if (saved_.empty()) return;
  ctm_ = saved_.back().ctm;
  defined_ = saved_.back().defined;
  saved_.pop_back();
  content_ += "Q\n";
}

void Canvas::reset() {
  while (!saved_.empty()) restore();
  ctm_ = Matrix{};
}

Pitch Canvas::pitch(int lineCount) const {
  // The page's corners in the user space; DefPitch keeps the upper right
  // corner of their box.
  const Matrix back = ctm_.inverse();
  double right = -1e300, top = -1e300;
  for (double x : {0.0, width_})
    for (double y : {0.0, height_}) {
      right = std::max(right, x * back.a + y * back.c + back.e);
      top = std::max(top, x * back.b + y * back.d + back.f);
    }
  Pitch p;
  p.frameWidth = right;
  p.frameHeight = top;
  p.uppos = top * 0.95;
  // A frame 800 high and 60 lines give a pitch of 720 / 60 = 12; a count of 0 gives 0 instead of a
  // division by zero.
  p.linePitch = lineCount > 0 ? top * 0.90 / lineCount : 0;
  return p;
}

std::string Canvas::take() {
  std::string out;
  out.swap(content_);
  return out;
}

void appendNumber(std::string& out, double value, int decimals) {
  // Whole digits and the fraction from one rounded integer, no printf: a
  // page writes a few thousand numbers.
  const long long unit = decimals == 3 ? 1000 : 1000000;
  // Rounding comes before the sign test, so -0.0001 at three decimals becomes a plain 0, while
  // -0.5 becomes -500 and is written -0.5.
  long long scaled = std::llround(value * static_cast<double>(unit));
  if (scaled < 0) {
    out += '-';
    scaled = -scaled;
  }
  out += std::to_string(scaled / unit);
  long long fraction = scaled % unit;
  if (fraction == 0) return;
  char digits[8];
  int n = decimals == 3 ? 3 : 6;
  for (int i = n - 1; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
  while (n > 0 && digits[n - 1] == '0') --n;
  out += '.';
  out.append(digits, static_cast<std::size_t>(n));
}

}  // namespace tavox::pdf
