#pragma once

#include "app/NFCeUtil.Controller.h"
#include "app/NFCeUtil.Modelo.Classes.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui
{
class TNFCeUtilViewMain;
}

// The utility's window: a company picker and two tabs, "Baixar Xmls" (a period's XML files into
// a zip archive) and "Importar notas no ZEQ" (the three ZEQ actions).
class TNFCeUtilViewMain : public QWidget
{
    Q_OBJECT

public:
    // Dialogs behind seams, so that the window can be driven without a person in front of it.
    struct TDialogos
    {
        // The folder chosen, or empty text when the operator cancels.
        std::function<QString(QWidget *AParent, const QString &AInicio)> EscolherPasta;
        std::function<void(QWidget *AParent, const QString &ATexto)> Mensagem;
        std::function<void(QWidget *AParent, const QString &ATexto)> Erro;
        std::function<bool(QWidget *AParent, const QString &ATexto)> Confirmar;
    };
    static TDialogos DialogosPadrao();
    // The title of the window's message boxes (and of the start-up failure's).
    static QString TituloDasMensagens();

    explicit TNFCeUtilViewMain(std::shared_ptr<INFCeUtilController> AController = nullptr, QWidget *AParent = nullptr);
    ~TNFCeUtilViewMain() override;

    void Dialogos(TDialogos AValue) { FDialogos = std::move(AValue); }
    Ui::TNFCeUtilViewMain &Controles() { return *FUi; }

public slots:
    void BtnBaixarXmlClick();
    void BtnIntegrarZeqClick();
    void BtnImportarMensagensMortasClick();
    void BtnConsultarZeqClick();

private:
    void CarregarEmpresas();
    void AtualizarCaption();
    // Places the window in the middle of its screen's free area.
    void Centralizar();
    void AdicionarLog(const QString &AText);
    void AdicionarLogZeq(const QString &AText);
    const TNFCeUtilModeloEmpresa &EmpresaSelecionada() const;
    void Processando(bool AValue);
    // The frame of the three ZEQ actions: log on the second tab and buttons disabled while
    // AAcao runs, both restored whatever happens.
    void AcaoZeq(const std::function<void()> &AAcao);
    // What a failure of an action shows: its message in a box, the window staying usable.
    void Executar(const std::function<void()> &AAcao);

    std::unique_ptr<Ui::TNFCeUtilViewMain> FUi;
    TNFCeUtilModeloEmpresaList FEmpresas;
    std::shared_ptr<INFCeUtilController> FController;
    TDialogos FDialogos;
};
