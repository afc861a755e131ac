/*
 * Walks a procedure's body once, in source order, and writes into each name it meets where that
 * name lives. Statements lead to expressions and expressions to Bind, which tries the possible
 * homes of a name in a fixed order. Along the way the walk collects the parameters that may be
 * changed, and a last step copies that into the procedure's parameter list. ResolveNames runs both
 * steps with a fresh Resolver, so implicit slots and written marks belong to a single procedure.
 */
#include "engines/vbscript/Resolver.h"

namespace engines::vbscript {

namespace {

class Resolver {
public:
    Resolver(Procedure& proc, const Procedure* outer, TopLevelScope scope)
        : m_proc(proc)
        , m_outer(outer)
        , m_topLevel(scope == TopLevelScope::Yes)
    {
    }

    void VisitBlock(Block& block)
    {
        for (auto& stmt : block)
            VisitStmt(*stmt);
    }

    // Marks the parameters the body may change; called after VisitBlock.
    void MarkWrittenParameters()
    {
        // Parameter i occupies slot i, which lets the noted slots be looked up by position. The
        // sets are filled during the walk, so marking earlier would miss writes.
        for (std::size_t i = 0; i < m_proc.params.size(); ++i)
            m_proc.params[i].written = m_runsText || m_written.contains(static_cast<int>(i));
    }

private:
    // A name in a place where it may be changed: its slot is noted when it
    // is one of the procedure's parameters.
    void NoteWritten(const Expr* e)
    {
        // Null is accepted, for omitted arguments. A name with arguments counts as well, so p(0) =
        // 1 marks p. The binding is read here, so the expression must have been visited first.
        if (!e || e->kind != ExprKind::Name)
            return;
        const Binding& b = static_cast<const NameExpr*>(e)->binding;
        // Parameters take the lowest slots: with two of them, slots 0 and 1 are noted and slot 2
        // is an ordinary local.
        if (b.kind == Binding::Kind::Local && b.slot < static_cast<int>(m_proc.params.size()))
            m_written.insert(b.slot);
    }

    // Arguments that are names (variables, array elements) may be passed
    // by reference.
    void NoteArguments(const ExprList& list)
    {
        // A call f(x) and an array element a(x) look alike at this point, so x is noted for both.
        // The mark means "may be written", not "is written".
        for (const auto& arg : list)
            NoteWritten(arg.get());
    }

    void Bind(NameExpr& name)
    {
        Binding& b = name.binding;
        // Inside a function Fact, Fact(n - 1) must be a recursive call, so its own name with
        // arguments skips the locals and the result slot and goes on to the later lookups. Bare
        // Fact ends at the result slot unless a local has that name. A negative resultSlot turns
        // this rule off.
        if (!name.hasArgs || m_proc.resultSlot < 0 || name.lower != m_proc.lower) {
            const auto local = m_proc.localSlots.constFind(name.lower);
            if (local != m_proc.localSlots.constEnd()) {
                b.kind = Binding::Kind::Local;
                b.slot = local.value();
                return;
            }
        }
        if (!name.hasArgs && m_proc.resultSlot >= 0 && name.lower == m_proc.lower) {
            b.kind = Binding::Kind::Local;
            b.slot = m_proc.resultSlot;
            return;
        }
        // The same own-name rule holds for the outer procedure: its bare name reaches its result,
        // while the name with arguments falls through. The procedure's own locals were tried first
        // and therefore hide the outer ones.
        if (m_outer) {
            const auto local = m_outer->localSlots.constFind(name.lower);
            if (local != m_outer->localSlots.constEnd()) {
                b.kind = Binding::Kind::Outer;
                b.slot = local.value();
                return;
            }
            if (!name.hasArgs && m_outer->resultSlot >= 0 && name.lower == m_outer->lower) {
                b.kind = Binding::Kind::Outer;
                b.slot = m_outer->resultSlot;
                return;
            }
        }
        const ClassDef* owner = m_proc.owner;
        if (owner) {
            // Zero stands for "not a member", so valid member ids start at 1.
            const int id = owner->memberIds.value(name.lower, 0);
            if (id > 0) {
                b.kind = Binding::Kind::Member;
                b.slot = id;
                return;
            }
        }
        // The binding is left untouched here, which keeps the name a global lookup.
        if (m_topLevel)
            return;
        b.kind = Binding::Kind::Implicit;
        b.declared = m_proc.reDimNames.contains(name.lower);
        const auto known = m_implicit.constFind(name.lower);
        if (known != m_implicit.constEnd()) {
            b.slot = known.value();
        } else {
            // The first use takes a new slot and later uses share it: with slotCount 3, x gets
            // slot 3 and the count becomes 4. The count is therefore final only after the walk.
            b.slot = m_proc.slotCount++;
            m_implicit.insert(name.lower, b.slot);
        }
    }

    void VisitList(ExprList& list)
    {
        for (auto& e : list)
            if (e)
                VisitExpr(*e);
    }

    void VisitExpr(Expr& e)
    {
        switch (e.kind) {
        case ExprKind::Name: {
            auto& n = static_cast<NameExpr&>(e);
            Bind(n);
            VisitList(n.args);
            NoteArguments(n.args);
            // Text run here may assign any local.
            m_runsText
                = m_runsText || n.lower == u"execute" || n.lower == u"executeglobal" || n.lower == u"eval";
            break;
        }
        // Text-running names are looked for in the Name case alone, so re.Execute(s) notes s but
        // does not mark the other parameters.
        case ExprKind::Member: {
            auto& m = static_cast<MemberExpr&>(e);
            if (m.object)
                VisitExpr(*m.object);
            VisitList(m.args);
            NoteArguments(m.args);
            break;
        }
        case ExprKind::Index: {
            auto& i = static_cast<IndexExpr&>(e);
            VisitExpr(*i.target);
            VisitList(i.args);
            NoteArguments(i.args);
            break;
        }
        // The inner name is bound but not noted, so in f((x)) the argument is a Paren and x does
        // not count as passed by reference.
        case ExprKind::Paren:
            VisitExpr(*static_cast<ParenExpr&>(e).inner);
            break;
        case ExprKind::Unary:
            VisitExpr(*static_cast<UnaryExpr&>(e).operand);
            break;
        case ExprKind::Binary: {
            auto& b = static_cast<BinaryExpr&>(e);
            VisitExpr(*b.left);
            VisitExpr(*b.right);
            break;
        }
        case ExprKind::Literal:
        case ExprKind::New:
        case ExprKind::Me:
            break;
        }
    }

    void Visit(ExprPtr& e)
    {
        if (e)
            VisitExpr(*e);
    }

    void VisitStmt(Stmt& s)
    {
        switch (s.kind) {
        case StmtKind::Call:
            Visit(static_cast<CallStmt&>(s).call);
            break;
        case StmtKind::Assign: {
            auto& a = static_cast<AssignStmt&>(s);
            // The target is visited before NoteWritten, which depends on the slot that Bind puts
            // in it.
            Visit(a.target);
            Visit(a.value);
            NoteWritten(a.target.get());
            break;
        }
        case StmtKind::Dim: {
            auto& d = static_cast<DimStmt&>(s);
            VisitExpr(*d.target);
            VisitList(d.bounds);
            NoteWritten(d.target.get());
            break;
        }
        case StmtKind::ReDim: {
            auto& r = static_cast<ReDimStmt&>(s);
            Visit(r.target);
            VisitList(r.bounds);
            NoteWritten(r.target.get());
            break;
        }
        case StmtKind::Erase:
            Visit(static_cast<EraseStmt&>(s).target);
            NoteWritten(static_cast<EraseStmt&>(s).target.get());
            break;
        case StmtKind::If:
            for (auto& branch : static_cast<IfStmt&>(s).branches) {
                Visit(branch.condition);
                VisitBlock(branch.body);
            }
            break;
        case StmtKind::Select: {
            auto& sel = static_cast<SelectStmt&>(s);
            Visit(sel.subject);
            for (auto& c : sel.cases) {
                VisitList(c.values);
                VisitBlock(c.body);
            }
            break;
        }
        case StmtKind::For: {
            auto& f = static_cast<ForStmt&>(s);
            Visit(f.variable);
            // The loop itself assigns its variable, so a parameter used as the counter is written
            // even if the body never touches it.
            NoteWritten(f.variable.get());
            Visit(f.from);
            Visit(f.to);
            Visit(f.step);
            VisitBlock(f.body);
            break;
        }
        case StmtKind::ForEach: {
            auto& f = static_cast<ForEachStmt&>(s);
            Visit(f.variable);
            NoteWritten(f.variable.get());
            Visit(f.collection);
            VisitBlock(f.body);
            break;
        }
        case StmtKind::Do: {
            auto& d = static_cast<DoStmt&>(s);
            // The condition is visited before the body wherever the loop tests it. That order can
            // change which implicit slot a name gets, but not which names share one.
            Visit(d.condition);
            VisitBlock(d.body);
            break;
        }
        case StmtKind::With: {
            auto& w = static_cast<WithStmt&>(s);
            Visit(w.object);
            VisitBlock(w.body);
            break;
        }
        case StmtKind::Exit:
        case StmtKind::OnError:
            break;
        }
    }

    Procedure& m_proc;
    const Procedure* m_outer;
    bool m_topLevel;
    // Lower-case name to slot, so X and x are one implicit variable.
    QHash<QString, int> m_implicit;
    QSet<int> m_written; // parameter slots the body may change
    bool m_runsText = false;
};

} // namespace

// The procedure's parameters, localSlots, resultSlot, owner and reDimNames must be filled in
// before this call, since Bind reads them. Run it once per procedure: a second run starts with no
// known implicit names and would take new slots for them.
void ResolveNames(Procedure& proc, const Procedure* outer, TopLevelScope scope)
{
    Resolver resolver(proc, outer, scope);
    resolver.VisitBlock(proc.body);
    resolver.MarkWrittenParameters();
}

} // namespace engines::vbscript
