/*
 * Keeps a picture and draws it on every repaint; setting a new one schedules a repaint.
 */
#include "forms/controls/Image.h"

#include <QPainter>

Image::Image(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void Image::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void Image::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}
