#include "forms/DesignPlaces.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "forms/WindowFont.h"

namespace {

// The caption that a component shows, if any.
QString Caption(const QWidget* widget) {
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  return QString();
}

double Ratio(int now, int design) { return design > 0 ? static_cast<double>(now) / design : 1; }

// How much larger the widget's caption is in its font than in the design font.
double CaptionRatio(const QWidget* widget) {
  const QString caption = Caption(widget);
  QFont design = DesignFont();
  design.setBold(widget->font().bold());
  const QFontMetrics now(widget->font());
  const QFontMetrics before(design);
  double ratio = Ratio(now.height(), before.height());
  if (!caption.isEmpty())
    ratio = std::max(ratio, Ratio(now.size(Qt::TextShowMnemonic, caption).width(),
                                  before.size(Qt::TextShowMnemonic, caption).width()));
  return ratio;
}

// The label's size hint, wide enough for a text whose glyphs are set at fractions of a pixel: the
// hint's whole pixels round them down, and their edges may reach a pixel further. The design
// font's glyphs are whole pixels wide.
QSize LabelSize(const QLabel& label) {
  const QSize hint = label.sizeHint();
  const QFontInfo font(label.font());
  const QFontInfo design(DesignFont());
  if (font.family() == design.family() && font.pixelSize() == design.pixelSize()) return hint;
  const QString text = label.text();
  const int whole = label.fontMetrics().size(Qt::TextShowMnemonic, text).width();
  const double exact = QFontMetricsF(label.font()).size(Qt::TextShowMnemonic, text).width();
  return QSize(hint.width() - whole + static_cast<int>(std::ceil(exact)) + 1, hint.height());
}

}  // namespace

DesignPlaces::DesignPlaces(QWidget& root, QSize size, bool fixed)
    : QObject(&root), root_(root), size_(size), fixed_(fixed) {
  root_.installEventFilter(this);
}

void DesignPlaces::SetFollow(QWidget* component, Follow follow) { follows_[component] = follow; }

void DesignPlaces::Take(QWidget& parent) {
  for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Qt's own parts and other windows place themselves.
    const QString name = child->objectName();
    if (child->isWindow() || name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) continue;
    components_.push_back({child, child->geometry()});
    if (qobject_cast<QGroupBox*>(child)) Take(*child);
  }
}

int DesignPlaces::Scaled(int design) const {
  return static_cast<int>(std::lround(design * scale_));
}

void DesignPlaces::Fit() {
  if (!taken_) {
    Take(root_);
    taken_ = true;
  }
  scale_ = CaptionRatio(&root_);
  for (const Component& component : components_)
    if (component.widget) scale_ = std::max(scale_, CaptionRatio(component.widget));
  scale_ = std::max(scale_, 1.0);
  Place();
}

void DesignPlaces::Place() {
  if (placing_) return;
  placing_ = true;
  const QSize scaled(Scaled(size_.width()), Scaled(size_.height()));
  if (fixed_) {
    root_.setFixedSize(scaled);
  } else {
    root_.setMinimumSize(scaled);
    // The window around the root, as large as it needs at least.
    QWidget* window = root_.window();
    if (QLayout* layout = window->layout()) layout->activate();
    window->resize(window->size().expandedTo(window->minimumSize()));
  }
  const QSize room = (root_.size() - scaled).expandedTo(QSize(0, 0));
  for (const Component& component : components_) {
    QWidget* widget = component.widget;
    if (!widget) continue;
    const QRect& design = component.design;
    // Edges, not sizes, are scaled, so that components that touch at the design font still do.
    QRect place(QPoint(Scaled(design.left()), Scaled(design.top())),
                QPoint(Scaled(design.right() + 1) - 1, Scaled(design.bottom() + 1) - 1));
    const auto follow = follows_.find(widget);
    if (follow != follows_.end()) {
      const Follow& how = follow->second;
      place.translate(how.left ? room.width() : 0, how.top ? room.height() : 0);
      place.setRight(place.right() + (how.width ? room.width() : 0));
      place.setBottom(place.bottom() + (how.height ? room.height() : 0));
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) place.setSize(LabelSize(*label));
    widget->setGeometry(place);
  }
  placing_ = false;
  if (placed) placed(scale_, room);
}

bool DesignPlaces::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &root_ && taken_) {
    if (event->type() == QEvent::Resize) Place();
    if (event->type() == QEvent::FontChange) Fit();
  }
  return false;
}
