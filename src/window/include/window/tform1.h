#pragma once

#include <QWidget>
#include <cstdint>

#include "form/form_rules.h"

namespace rechtecke {

class TApplicationEvents;
class TButton;
class TImage;
class TLabel;
class TScrollBar;

// The main window: the picture, four parameter scroll bars with their value
// labels, the two commands, the total and the status line. Its handlers run
// the window's rules (TFormRules), which own the search and run it one
// generation per idle call while the total label shows more than
// DoneThreshold; the window is their surface, and every parameter is read
// from its scroll bar at the moment it is used.
class TForm1 : public QWidget, private TFormSurface {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, laid out in client pixels.
  TImage* ImagePaint = nullptr;
  TButton* Button_createRecht = nullptr;
  TButton* Button_delete = nullptr;
  TLabel* Label_Mutate = nullptr;
  TLabel* Label_Ready = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label_Variation = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label_Numbers = nullptr;
  TLabel* Label_area = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label_Size = nullptr;
  TScrollBar* ScrollBar_Size = nullptr;
  TScrollBar* ScrollBar_Numbers = nullptr;
  TScrollBar* ScrollBar_Mutate = nullptr;
  TScrollBar* ScrollBar_Variantion = nullptr;
  TApplicationEvents* ApplicationEvents1 = nullptr;

  // Event handlers.
  void ScrollBar_SizeChange(QObject* sender);
  void ScrollBar_VariantionChange(QObject* sender);
  void ApplicationEvents1Idle(QObject* sender, bool& done);
  void ScrollBar_MutateChange(QObject* sender);
  void ScrollBar_NumbersChange(QObject* sender);
  void Button_deleteClick(QObject* sender);
  void Button_createRechtClick(QObject* sender);

  const TSearch& Search() const { return rules_.Search(); }
  TSearch& Search() { return rules_.Search(); }

 private:
  void BuildControls();
  // Names and descriptions for screen readers; nothing visible changes.
  void NameForAssistiveTechnology();
  void FormCreate(QObject* sender);

  // What the rules need of the window.
  std::int32_t Position(const TParameter& parameter) const override;
  std::string Caption(TFormLabel label) const override;
  void SetCaption(TFormLabel label, const std::string& text) override;
  void SetStatusColor(TColor color) override;
  TCanvas& PictureCanvas() override;
  std::int32_t PictureWidth() const override;
  std::int32_t PictureHeight() const override;
  TLabel* LabelOf(TFormLabel label) const;
  TScrollBar* BarOf(const TParameter& parameter) const;

  TFormRules rules_{*this};
};

}  // namespace rechtecke
