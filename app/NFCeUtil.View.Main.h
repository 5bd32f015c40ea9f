#pragma once

#include "app/NFCeUtil.Controller.h"
#include "app/NFCeUtil.Modelo.Classes.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;

namespace Ui
{
class TNFCeUtilViewMain;
}

// Lets the window's pending events (input, repaints) run while an action logs line after line, at
// a bounded rate: after a line that comes at least kIntervaloMs after they last ran. Running them
// after every line repainted the whole window once per line, which made a month's download many
// times slower than the work itself; at this rate the memo still shows the progress and a click
// waits at most the interval plus one step of the action.
// (Qt 6 cannot tell whether input is waiting without fetching it, so the clock alone decides.)
class TNFCeUtilViewBombaDeEventos
{
public:
    static constexpr qint64 kIntervaloMs = 50;
    // Milliseconds of a clock that never goes back.
    using TRelogio = std::function<qint64()>;
    using TProcessar = std::function<void()>;

    // The steady clock of the process and QCoreApplication::processEvents.
    TNFCeUtilViewBombaDeEventos();
    TNFCeUtilViewBombaDeEventos(TRelogio ARelogio, TProcessar AProcessar);

    // A line was logged: when the pending events are due, calls AAntes and then runs them.
    void Linha(const std::function<void()> &AAntes);

private:
    TRelogio FRelogio;
    TProcessar FProcessar;
    std::optional<qint64> FUltima;
};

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
    // What an action says when the company table has no row to choose from.
    static QString MensagemSemEmpresa();

    explicit TNFCeUtilViewMain(std::shared_ptr<INFCeUtilController> AController = nullptr, QWidget *AParent = nullptr);
    ~TNFCeUtilViewMain() override;

    void Dialogos(TDialogos AValue) { FDialogos = std::move(AValue); }
    void BombaDeEventos(TNFCeUtilViewBombaDeEventos AValue) { FBomba = std::move(AValue); }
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
    // Log lines reach their memo in order, the ones that came since the window last ran its events
    // in one edit, so that the memo lays out and scrolls once for them: at the latest when the
    // window runs its events, when an action ends, before any dialog, or when the event loop
    // runs again (a timer).
    void Registrar(QStringList &APendentes, const QString &AText);
    void MostrarLinhas();
    void LimparMemo(QPlainTextEdit &AMemo, QStringList &APendentes);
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
    TNFCeUtilViewBombaDeEventos FBomba;
    QStringList FLinhasLog;
    QStringList FLinhasLogZeq;
    QTimer FMostrarLinhas;
};
