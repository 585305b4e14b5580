#pragma once
// `TCustomColorComboBox` / `TColorComboBox`: a drop-down list of named colours (ColorChoice)
// whose last item "Weitere ..." asks the colour dialog (modal window "Farbdialog"); and
// `TFarbAUswahl`, a grid of colour names and colours edited with such a combo box.

#include "planviews/colour_controls_model.h"

#include <QComboBox>
#include <QTableWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace korva {

class TCustomColorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCustomColorComboBox(QWidget* parent = nullptr);

    Color SelectedColor() const { return m_choice.SelectedColor(); }
    void SetSelectedColor(Color color);
    int PictureWidth() const { return m_pictureWidth < 0 ? 20 : m_pictureWidth; }
    void SetPictureWidth(int width);
    bool MitFachFarbe() const { return m_choice.WithPseudoColors(); }
    void SetMitFachFarbe(bool on);

    // Colour and name of an item, then OnGetColor may change both.
    virtual bool GetItemColor(int index, Color& color, std::string& name) const;
    std::function<void(int index, Color& color, std::string& name)> OnGetColor;

    // What choosing an item does: its colour, or for the last item the colour dialog.
    void ChooseItem(int index);

signals:
    void clicked();

private:
    void fillItems();

    ColorChoice m_choice;
    int m_pictureWidth = 20;
};

class TColorComboBox : public TCustomColorComboBox {
    Q_OBJECT
public:
    using TCustomColorComboBox::TCustomColorComboBox;
};

class TFarbAUswahl : public QTableWidget {
    Q_OBJECT
public:
    explicit TFarbAUswahl(QWidget* parent = nullptr);

    // Names of at most 70 characters; as many rows as both lists have, at most 30.
    void Init(TColorComboBox* editor, const std::vector<std::string>& names, const std::vector<Color>& colors);
    // The stored colours 0..lastIndex.
    void GetColors(std::vector<Color>& dest, int lastIndex) const;
    Color StoredColor(int row) const;

    // A click on a cell: a name shows its row number, a colour gets the editor.
    void CellClick(int row, int col);
    // The editor is left: its colour becomes the row's.
    void EditorExit();
    TColorComboBox* Editor() const { return m_editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeEditor();

    std::array<std::string, 31> m_names;
    std::array<Color, 31> m_colors{};
    TColorComboBox* m_editor = nullptr;
};

} // namespace korva
