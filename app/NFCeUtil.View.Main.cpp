/*
 * Drives the utility's main window. It fills the company picker from the database, sets default
 * periods, and wires the buttons to the XML download and to the ZEQ import, check and
 * ImportarMensagensMortas actions, each run through Executar so a failure ends in an error dialog.
 * Log lines arrive through the log's callback, are buffered per memo and shown in batches, either
 * by TNFCeUtilViewBombaDeEventos, which also pumps events during long actions, or by a single-shot
 * timer. During ZEQ actions the callback points at the ZEQ memo and is pointed back afterwards.
 * Dialogs are replaceable functions held in FDialogos.
 */
#include "app/NFCeUtil.View.Main.h"

#include "app/NFCeUtil.Resources.h"
#include "app/NFCeUtil.Version.h"
#include "app/ui_NFCeUtil.View.Main.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace
{
// Qt's folder dialog writes the dates of its "Date Modified" column in the machine's locale
// (QLocale::system()), while every other widget follows the default locale the program sets: the
// dates go through this model to be written in the default locale too.
class TDatasNaLocalidadePadrao : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Only the display text of the date column is replaced, built from the file's modification
    // time in short format. Every other role and column passes through unchanged.
    QVariant data(const QModelIndex &AIndex, int ARole) const override
    {
        const auto *arquivos = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (arquivos && ARole == Qt::DisplayRole && AIndex.column() == kColunaModificado)
            return QLocale().toString(arquivos->lastModified(mapToSource(AIndex)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(AIndex, ARole);
    }

private:
    // QFileSystemModel's columns: name, size, type, date modified.
    static constexpr int kColunaModificado = 3;
};

QDate PrimeiroDiaDoMesAnterior(const QDate &AHoje)
{
    // Day 1 is set before stepping back, so the month change never has to clamp the day. On the
    // 15th of January the result is the 1st of December of the year before.
    return QDate(AHoje.year(), AHoje.month(), 1).addMonths(-1);
}

qint64 DiasEntre(const QDate &A, const QDate &B)
{
    // Absolute, so a period entered backwards is measured the same way: 31 days passes the checks
    // below, 32 is refused.
    return qAbs(A.daysTo(B));
}

bool NaMesmaLinha(const QWidget *A, const QWidget *B)
{
    // The rows overlap when each widget starts above the other's bottom edge (bottom() is y +
    // height − 1). Example: A at y 10, height 20, has bottom 29, so B at y 25 is on its row and B
    // at y 29 is not.
    return A->y() < B->geometry().bottom() && B->y() < A->geometry().bottom();
}

// The form places its labels and buttons at fixed positions sized for "Segoe UI"; where that font
// is missing, the one standing in for it is wider and the fixed widths would cut the texts. A
// control whose text needs more room grows to it, and the controls to its right on the same row
// move along, so the arrangement stays that of the form.
void LargurasSeguemOTexto(QWidget *APainel)
{
    QList<QWidget *> controles;
    for (QWidget *filho : APainel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLabel *>(filho) || qobject_cast<QPushButton *>(filho))
            controles << filho;
    // Left to right, so a control pushed right by an earlier one is measured at its new place
    // before it grows and pushes its own neighbours.
    std::sort(controles.begin(), controles.end(), [](const QWidget *A, const QWidget *B) { return A->x() < B->x(); });
    for (QWidget *controle : controles) {
        int precisa = controle->sizeHint().width();
        // A button's size hint leaves its text touching the bevel: a character's room on each side.
        if (qobject_cast<QPushButton *>(controle))
            precisa += 2 * controle->fontMetrics().averageCharWidth();
        // Example: a label 80 wide whose text needs 95 has falta 15. It grows by 15, and every
        // widget on its row starting at or past its old right edge moves 15 to the right.
        const int falta = precisa - controle->width();
        if (falta <= 0)
            continue;
        const int direita = controle->x() + controle->width();
        // Every direct child is shifted, not only labels and buttons, so other widgets on the row
        // keep their place relative to the text.
        for (QWidget *outro : APainel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (outro != controle && outro->x() >= direita && NaMesmaLinha(outro, controle))
                outro->move(outro->x() + falta, outro->y());
        controle->resize(controle->width() + falta, controle->height());
    }
}
} // namespace

// The default pump pairs a process-wide elapsed timer, started on first use, with Qt's
// processEvents.
TNFCeUtilViewBombaDeEventos::TNFCeUtilViewBombaDeEventos()
    : TNFCeUtilViewBombaDeEventos(
          [] {
              // Static, so every pump made by this constructor reads the same clock.
              static QElapsedTimer relogio = [] {
                  QElapsedTimer inicio;
                  inicio.start();
                  return inicio;
              }();
              return relogio.elapsed();
          },
          [] { QCoreApplication::processEvents(); })
{
}

TNFCeUtilViewBombaDeEventos::TNFCeUtilViewBombaDeEventos(TRelogio ARelogio, TProcessar AProcessar)
    : FRelogio(std::move(ARelogio))
    , FProcessar(std::move(AProcessar))
{
}

void TNFCeUtilViewBombaDeEventos::Linha(const std::function<void()> &AAntes)
{
    const qint64 agora = FRelogio();
    // Runs at most once per kIntervaloMs: the first call always runs, and later calls within the
    // interval return without pumping. With interval N, lines at 0 and N−1 ms pump once, and a
    // line at N pumps again.
    if (FUltima && agora - *FUltima < kIntervaloMs)
        return;
    // Taken before the events run: a line logged by an action that a click starts in there counts
    // from this moment too.
    FUltima = agora;
    // AAntes runs first, so pending lines are on screen before the events are processed.
    AAntes();
    FProcessar();
}

QString TNFCeUtilViewMain::TituloDasMensagens()
{
    return QStringLiteral("ZEQ - Utilitário");
}

QString TNFCeUtilViewMain::MensagemSemEmpresa()
{
    return QStringLiteral("Nenhuma empresa cadastrada na base de dados (tabela carvontel_empresa): não há empresa "
                          "para escolher.");
}

TNFCeUtilViewMain::TDialogos TNFCeUtilViewMain::DialogosPadrao()
{
    TDialogos dialogos;
    dialogos.EscolherPasta = [](QWidget *AParent, const QString &AInicio) {
        // What QFileDialog::getExistingDirectory shows, its dates in the window's locale.
        QFileDialog dialogo(AParent, QString(), AInicio);
        dialogo.setFileMode(QFileDialog::Directory);
        dialogo.setOption(QFileDialog::ShowDirsOnly);
        // The proxy is parented to the dialog and is destroyed with it.
        dialogo.setProxyModel(new TDatasNaLocalidadePadrao(&dialogo));
        if (dialogo.exec() != QDialog::Accepted)
            return QString();
        // Empty when there is no selection, which callers treat the same as a cancel.
        return dialogo.selectedFiles().value(0);
    };
    dialogos.Mensagem = [](QWidget *AParent, const QString &ATexto) {
        QMessageBox::information(AParent, TituloDasMensagens(), ATexto);
    };
    dialogos.Erro = [](QWidget *AParent, const QString &ATexto) {
        QMessageBox::critical(AParent, TituloDasMensagens(), ATexto);
    };
    dialogos.Confirmar = [](QWidget *AParent, const QString &ATexto) {
        return QMessageBox::question(AParent, TituloDasMensagens(), ATexto,
                                     QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    return dialogos;
}

TNFCeUtilViewMain::TNFCeUtilViewMain(std::shared_ptr<INFCeUtilController> AController, QWidget *AParent)
    : QWidget(AParent)
    , FUi(std::make_unique<Ui::TNFCeUtilViewMain>())
    , FController(AController ? std::move(AController) : TNFCeUtilController::New())
    , FDialogos(DialogosPadrao())
{
    FUi->setupUi(this);
    // Keeps the window at the form's size.
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    for (QWidget *painel : {FUi->PanelEmpresa, FUi->Panel2, FUi->Panel3})
        LargurasSeguemOTexto(painel);
    // All log lines go to the main memo until a ZEQ action redirects them; the destructor removes
    // this callback.
    FController->Components()->Log()->OnLog([this](const QString &AText) { AdicionarLog(AText); });

    const QDate hoje = ToQDate(Now());
    const QDate inicio = PrimeiroDiaDoMesAnterior(hoje);
    // The day before the 1st of this month, which is the last day of the previous month, so both
    // date pairs cover the whole previous month.
    const QDate fim = QDate(hoje.year(), hoje.month(), 1).addDays(-1);
    FUi->EdtDataInicio->setDate(inicio);
    FUi->EdtDataInicioZeq->setDate(inicio);
    FUi->EdtDataFim->setDate(fim);
    FUi->EdtDataFimZeq->setDate(fim);

    // Single shot, and started by Registrar while lines are pending, so lines logged after the
    // last pump still appear one interval later.
    FMostrarLinhas.setSingleShot(true);
    FMostrarLinhas.setInterval(TNFCeUtilViewBombaDeEventos::kIntervaloMs);
    connect(&FMostrarLinhas, &QTimer::timeout, this, &TNFCeUtilViewMain::MostrarLinhas);
    connect(FUi->BtnBaixarXml, &QPushButton::clicked, this, &TNFCeUtilViewMain::BtnBaixarXmlClick);
    connect(FUi->BtnIntegrarZeq, &QPushButton::clicked, this, &TNFCeUtilViewMain::BtnIntegrarZeqClick);
    connect(FUi->BtnImportarMensagensMortas, &QPushButton::clicked, this,
            &TNFCeUtilViewMain::BtnImportarMensagensMortasClick);
    connect(FUi->BtnConsultarZeq, &QPushButton::clicked, this, &TNFCeUtilViewMain::BtnConsultarZeqClick);

    CarregarEmpresas();
    AtualizarCaption();
    // Centred on the screen only when it is a top-level window.
    if (!AParent)
        Centralizar();
}

TNFCeUtilViewMain::~TNFCeUtilViewMain()
{
    // The log must not call back into a window that is going away.
    FController->Components()->Log()->OnLog({});
}

void TNFCeUtilViewMain::CarregarEmpresas()
{
    FEmpresas = FController->DAOFactory()->Empresa()->Listar();
    FUi->EdtEmpresa->clear();
    // Each item stores its index in FEmpresas, which EmpresaSelecionada uses to return the
    // company.
    for (qsizetype i = 0; i < FEmpresas.size(); ++i)
        FUi->EdtEmpresa->addItem(FEmpresas[i].Nome, QVariant::fromValue(i));
    if (!FEmpresas.isEmpty())
        FUi->EdtEmpresa->setCurrentIndex(0);
}

void TNFCeUtilViewMain::AtualizarCaption()
{
    setWindowTitle(GetVersionInfoValue(QStringLiteral("ProductName")) + QLatin1Char(' ')
                   + GetVersionInfoValue(QStringLiteral("FileVersion")));
}

void TNFCeUtilViewMain::Centralizar()
{
    // screen() can be null before the window is shown, so the primary screen stands in; without
    // any screen the geometry is left alone.
    const QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (tela)
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), tela->availableGeometry()));
}

void TNFCeUtilViewMain::AdicionarLog(const QString &AText)
{
    Registrar(FLinhasLog, AText);
}

void TNFCeUtilViewMain::AdicionarLogZeq(const QString &AText)
{
    Registrar(FLinhasLogZeq, AText);
}

void TNFCeUtilViewMain::Registrar(QStringList &APendentes, const QString &AText)
{
    APendentes << AText;
    // Keeps the window painted and responsive during long actions.
    FBomba.Linha([this] { MostrarLinhas(); });
    if (!FLinhasLog.isEmpty() || !FLinhasLogZeq.isEmpty()) {
        // An active timer is not restarted, so a steady stream of lines still shows once per
        // interval instead of waiting for a pause.
        if (!FMostrarLinhas.isActive())
            FMostrarLinhas.start();
    }
}

void TNFCeUtilViewMain::MostrarLinhas()
{
    // Stopped first, so a flush done directly is not followed by an empty one from the timer.
    FMostrarLinhas.stop();
    for (const auto &[memo, linhas] : {std::pair{FUi->MemoLog, &FLinhasLog}, std::pair{FUi->MemoLogZeq, &FLinhasLogZeq}}) {
        if (linhas->isEmpty())
            continue;
        // One new line each, as if appended one by one.
        const QString texto = linhas->join(QLatin1Char('\n'));
        linhas->clear();
        memo->appendPlainText(texto);
    }
}

void TNFCeUtilViewMain::LimparMemo(QPlainTextEdit &AMemo, QStringList &APendentes)
{
    // Lines not shown yet would have been cleared with the rest.
    APendentes.clear();
    AMemo.clear();
}

const TNFCeUtilModeloEmpresa &TNFCeUtilViewMain::EmpresaSelecionada() const
{
    // An empty company table leaves the picker empty: say so, rather than a bare index error.
    if (FEmpresas.isEmpty())
        throw Exception(MensagemSemEmpresa());
    // A picker that has items but no current one gives −1, which ends in the bounds error.
    const int item = FUi->EdtEmpresa->currentIndex();
    if (item < 0 || item >= FEmpresas.size())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), item));
    // The item's stored data, not its position, picks the company.
    return FEmpresas[FUi->EdtEmpresa->itemData(item).toInt()];
}

// Only the three ZEQ buttons are toggled; the download button stays enabled.
void TNFCeUtilViewMain::Processando(bool AValue)
{
    FUi->BtnIntegrarZeq->setEnabled(!AValue);
    FUi->BtnImportarMensagensMortas->setEnabled(!AValue);
    FUi->BtnConsultarZeq->setEnabled(!AValue);
}

void TNFCeUtilViewMain::Executar(const std::function<void()> &AAcao)
{
    try {
        AAcao();
        // Lines logged by the action are flushed on success. On failure they are flushed before
        // the error dialog, so the log that led to the error is visible behind it.
        MostrarLinhas();
    } catch (const std::exception &e) {
        MostrarLinhas();
        FDialogos.Erro(this, QString::fromUtf8(e.what()));
    }
}

void TNFCeUtilViewMain::BtnBaixarXmlClick()
{
    Executar([this] {
        // The main memo and its pending lines are emptied before the checks, so a refused period
        // also starts from a clean log.
        LimparMemo(*FUi->MemoLog, FLinhasLog);
        const QDate inicio = FUi->EdtDataInicio->date();
        const QDate fim = FUi->EdtDataFim->date();
        // No download of periods to come.
        const int anoAtual = ToQDate(Now()).year();
        if (inicio.year() > anoAtual || fim.year() > anoAtual)
            throw Exception(QStringLiteral("Período inválido."));
        if (DiasEntre(inicio, fim) > 31)
            throw Exception(QStringLiteral("Período não pode ser maior que 1 mês."));
        // Before the folder is asked for: without a company there is nothing to download.
        const QString idEmpresa = EmpresaSelecionada().Id;
        // Starts in the program's folder. An empty answer ends the action without any message.
        const QString pasta = FDialogos.EscolherPasta(this, TNFCeUtilResources::AppPath());
        if (pasta.isEmpty())
            return;
        // The file is named with the start and end as yyyyMMdd joined by "_a_", plus ".zip",
        // inside the chosen folder.
        const QString arquivo = QDir(pasta).filePath(QStringLiteral("%1_a_%2.zip")
                                                        .arg(inicio.toString(QStringLiteral("yyyyMMdd")),
                                                             fim.toString(QStringLiteral("yyyyMMdd"))));
        FController->Service()
            ->DownloadXml()
            ->IdEmpresa(idEmpresa)
            ->DataInicio(FromQDate(inicio))
            ->DataFim(FromQDate(fim))
            ->FileName(arquivo)
            ->Executar();
        // Flushed before the modal message so the last log lines show behind it.
        MostrarLinhas();
        FDialogos.Mensagem(this, QStringLiteral("Arquivo salvo com sucesso."));
    });
}

void TNFCeUtilViewMain::AcaoZeq(const std::function<void()> &AAcao)
{
    // Captures AAcao by reference, which holds because Executar runs the lambda before AcaoZeq
    // returns.
    Executar([&] {
        LimparMemo(*FUi->MemoLogZeq, FLinhasLogZeq);
        Processando(true);
        // During the action every log line goes to the ZEQ memo.
        FController->Components()->Log()->OnLog([this](const QString &AText) { AdicionarLogZeq(AText); });
        try {
            AAcao();
        } catch (...) {
            FController->Components()->Log()->OnLog([this](const QString &AText) { AdicionarLog(AText); });
            Processando(false);
            throw;
        }
        FController->Components()->Log()->OnLog([this](const QString &AText) { AdicionarLog(AText); });
        Processando(false);
    });
}

void TNFCeUtilViewMain::BtnIntegrarZeqClick()
{
    AcaoZeq([this] {
        // The hub returns its kept instance, so the company and period set here stay on the
        // service for later actions.
        FController->Service()
            ->ImportarNotasZeq()
            ->IdEmpresa(EmpresaSelecionada().Id)
            ->DataInicio(FromQDate(FUi->EdtDataInicioZeq->date()))
            ->DataFim(FromQDate(FUi->EdtDataFimZeq->date()))
            ->Integrar();
    });
}

void TNFCeUtilViewMain::BtnImportarMensagensMortasClick()
{
    // Only the company is set; any period left from an earlier action stays on the service.
    AcaoZeq([this] { FController->Service()->ImportarNotasZeq()->IdEmpresa(EmpresaSelecionada().Id)->ImportarMensagensMortas(); });
}

void TNFCeUtilViewMain::BtnConsultarZeqClick()
{
    AcaoZeq([this] {
        const QDate inicio = FUi->EdtDataInicioZeq->date();
        const QDate fim = FUi->EdtDataFimZeq->date();
        // The same 31-day limit as the download, checked before any ZEQ call.
        if (DiasEntre(inicio, fim) > 31)
            throw Exception(QStringLiteral("Período não pode ser maior que 31 dias."));
        auto servico = FController->Service()->ImportarNotasZeq();
        servico->IdEmpresa(EmpresaSelecionada().Id)->DataInicio(FromQDate(inicio))->DataFim(FromQDate(fim));
        const int pendentes = servico->Consultar();
        MostrarLinhas();
        // With zero pending notes there is nothing to confirm, so the action ends after the
        // message.
        if (pendentes == 0) {
            FDialogos.Mensagem(this, QStringLiteral("Todas as notas do período já estão importadas no ZEQ."));
            return;
        }
        // The notes found stay in the service: "Processar" works on exactly those.
        if (FDialogos.Confirmar(this, Format(QStringLiteral("%d nota(s) não importada(s) no ZEQ. Deseja importar agora?"),
                                             pendentes)))
            servico->Processar();
    });
}
