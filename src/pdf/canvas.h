// One page's content stream, drawn as the PostScript pages draw: the same
// translations, rotation and scales, and the frame that DefPitch reads
// from the clip path, so that every place comes out where the PostScript
// puts it.
#pragma once

#include <string>
#include <vector>

namespace tavox::pdf {

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // This matrix applied after `first`.
  Matrix after(const Matrix& first) const;
  Matrix inverse() const;
};

// The lengths DefPitch computes: the frame seen from the user space, the
// top line's height and the pitch of `lineCount` lines.
struct Pitch {
  double frameWidth = 0, frameHeight = 0, uppos = 0, linePitch = 0;
};

class Canvas {
 public:
  Canvas(double pageWidth, double pageHeight) : width_(pageWidth), height_(pageHeight) {}

  void translate(double x, double y);
  void rotate90();
  void scale(double s);
  void save();
  void restore();
  // Back to the page's own space, every save closed: a new sheet. The
  // lengths DefPitch defined stay, as they do across a PostScript showpage.
  void reset();
  // DefPitch: the lengths from the current space, in force until the
  // restore of the save they were defined in.
  void defPitch(int lineCount) { defined_ = pitch(lineCount); }
  const Pitch& defined() const { return defined_; }

  // The stream being made; operators are appended by the page writer.
  std::string& content() { return content_; }
  // Takes the stream and starts an empty one.
  std::string take();

 private:
  void concat(const Matrix& m);
  Pitch pitch(int lineCount) const;
  struct State {
    Matrix ctm;
    Pitch defined;
  };
  double width_, height_;
  Matrix ctm_;
  Pitch defined_;
  std::vector<State> saved_;
  std::string content_;
};

// A number as a content stream writes it: at most `decimals` decimals (3
// for places, finer for a matrix's scale), no trailing zeros.
void appendNumber(std::string& out, double value, int decimals = 3);

}  // namespace tavox::pdf
