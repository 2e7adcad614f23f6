#pragma once

#include <QWidget>
#include <cstdint>

#include "engine/search.h"

namespace rechtecke {

class TApplicationEvents;
class TButton;
class TImage;
class TLabel;
class TScrollBar;

// The main window: the picture, four parameter scroll bars with their value
// labels, the two commands, the total and the status line. It owns the
// search and runs it one generation per idle call while the total label
// shows more than DoneThreshold. Every parameter is read from its scroll bar
// at the moment it is used.
class TForm1 : public QWidget, private TSearchView {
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

  const TSearch& Search() const { return search_; }
  TSearch& Search() { return search_; }

 private:
  void BuildControls();
  // Names and descriptions for screen readers; nothing visible changes.
  void NameForAssistiveTechnology();
  void FormCreate(QObject* sender);
  void Evolve();
  void ClearAll();
  void SetReady();

  // What the generation step needs of the window.
  TCanvas* PictureCanvas() override;
  void ShowBestTotal(std::int32_t total) override;
  void ShowFinished() override;
  TOffspringParams ReadOffspringParams() override;

  TSearch search_;
};

}  // namespace rechtecke
