#pragma once

#include <QImage>
#include <QWidget>

// A picture drawn at the control's top left corner, unscaled; it has no caption and takes no
// focus.
class Image : public QWidget {
 public:
  explicit Image(QWidget* parent = nullptr);

  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};
