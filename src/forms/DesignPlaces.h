#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <map>
#include <vector>

class QWidget;

// Keeps a window's components at the places and sizes they were made with, which fit the design
// font. With a font whose texts are larger, every place and size grows by one factor, as far as
// the largest text needs, and the window with them; a label takes its text's size. A window that
// may be enlarged gives the room beyond its size to the components that follow it. A change of
// the font places them again.
class DesignPlaces : public QObject {
 public:
  // What of a component moves with the room beyond the window's size.
  struct Follow {
    bool left = false;    // the left edge, with the right edge
    bool width = false;   // the right edge alone
    bool top = false;     // the top edge, with the bottom edge
    bool height = false;  // the bottom edge alone
  };

  // `root` holds the components and is `size` large at the design font: exactly that size,
  // scaled, when it is fixed, else at least that.
  DesignPlaces(QWidget& root, QSize size, bool fixed);

  void SetFollow(QWidget* component, Follow follow);
  // Called after every placing with the factor and the room beyond the scaled size.
  std::function<void(double, QSize)> placed;

  // Takes the components' places on its first call, then places them for the font and texts
  // that they have now.
  void Fit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Component {
    QPointer<QWidget> widget;
    QRect design;
  };

  void Take(QWidget& parent);
  void Place();
  int Scaled(int design) const;

  QWidget& root_;
  QSize size_;
  bool fixed_;
  std::vector<Component> components_;
  std::map<const QWidget*, Follow> follows_;
  double scale_ = 1;
  bool taken_ = false;
  bool placing_ = false;
};
