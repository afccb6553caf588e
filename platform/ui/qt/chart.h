#pragma once
// The Qt side of a chart control: the columns of each series side by side
// at every position, a scale of round steps on the left, the axes' titles,
// a legend of the named series and the signature, fitted to the room the
// control has.

#include <memory>

#include <QWidget>

#include "platform/ui/spec.h"

namespace ui {

class ChartView : public QWidget {
 public:
  explicit ChartView(QWidget* parent = nullptr);
  void setChart(std::shared_ptr<const Chart> chart);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::shared_ptr<const Chart> chart_;
};

}  // namespace ui
