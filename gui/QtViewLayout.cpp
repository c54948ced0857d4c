// The layout of the model's controls: widgets placed where the model says (mirrored in a
// right-to-left parent), Align and Anchors applied by the view and written back into the model,
// and splitters dragged by the user.
#include <algorithm>
#include <vector>

#include "gui/QtViewImpl.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"

namespace xo::gui {

namespace {

// The inner width and height in which a control's children lie.
QSize ClientSize(const TControl& c) {
    return {c.ClientWidth(), c.ClientHeight()};
}

void SetBoundsIfChanged(TControl* c, int l, int t, int w, int h) {
    if (c->Left() != l || c->Top() != t || c->Width() != w || c->Height() != h) {
        c->SetBounds(l, t, std::max(0, w), std::max(0, h));
    }
}

// Moves or stretches the children that are not aligned by their anchors, after their parent grew
// by dw, dh.
void FollowAnchors(const std::vector<TControl*>& children, int dw, int dh) {
    for (TControl* c : children) {
        if (c->Align() != alNone) {
            continue;
        }
        const TAnchors a = c->Anchors();
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        if ((a & (1u << akRight)) != 0) {
            ((a & (1u << akLeft)) != 0 ? w : l) += dw;
        }
        if ((a & (1u << akBottom)) != 0) {
            ((a & (1u << akTop)) != 0 ? h : t) += dh;
        }
        SetBoundsIfChanged(c, l, t, w, h);
    }
}

// The visible children aligned to `align`, in the order of their places from that side.
std::vector<TControl*> AlignedTo(const std::vector<TControl*>& children, TAlign align) {
    std::vector<TControl*> aligned;
    for (TControl* c : children) {
        if (c->Align() == align && c->Visible() && dynamic_cast<TTabSheet*>(c) == nullptr) {
            aligned.push_back(c);
        }
    }
    std::stable_sort(aligned.begin(), aligned.end(), [align](TControl* a, TControl* b) {
        switch (align) {
        case alTop:
            return a->Top() < b->Top();
        case alBottom:
            return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft:
            return a->Left() < b->Left();
        case alRight:
            return a->Left() + a->Width() > b->Left() + b->Width();
        default:
            return false;
        }
    });
    return aligned;
}

// Gives each of `aligned` its strip of `room` on the side of `align` (all of it for alClient)
// and takes the strip from the room.
void FillFrom(QRect& room, const std::vector<TControl*>& aligned, TAlign align) {
    for (TControl* c : aligned) {
        switch (align) {
        case alTop:
            SetBoundsIfChanged(c, room.left(), room.top(), room.width(), c->Height());
            room.setTop(room.top() + c->Height());
            break;
        case alBottom:
            SetBoundsIfChanged(c, room.left(), room.bottom() + 1 - c->Height(), room.width(),
                               c->Height());
            room.setBottom(room.bottom() - c->Height());
            break;
        case alLeft:
            SetBoundsIfChanged(c, room.left(), room.top(), c->Width(), room.height());
            room.setLeft(room.left() + c->Width());
            break;
        case alRight:
            SetBoundsIfChanged(c, room.right() + 1 - c->Width(), room.top(), c->Width(),
                               room.height());
            room.setRight(room.right() - c->Width());
            break;
        default:
            SetBoundsIfChanged(c, room.left(), room.top(), room.width(), room.height());
            break;
        }
    }
}

// The control a splitter resizes: the one aligned to the same side just before it.
TControl* SplitTarget(TSplitter& splitter) {
    TWinControl* parent = splitter.Parent();
    if (parent == nullptr) {
        return nullptr;
    }
    const TAlign align = splitter.Align();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == &splitter || c->Align() != align || !c->Visible()) {
            continue;
        }
        const bool touches = align == alLeft     ? c->Left() + c->Width() == splitter.Left()
                             : align == alRight  ? splitter.Left() + splitter.Width() == c->Left()
                             : align == alTop    ? c->Top() + c->Height() == splitter.Top()
                             : align == alBottom ? splitter.Top() + splitter.Height() == c->Top()
                                                 : false;
        if (touches) {
            return c;
        }
    }
    return nullptr;
}

} // namespace

void TViewImpl::Place(TBound& b) {
    if (b.Kind == TKind::Form || b.Kind == TKind::TabSheet || !b.Widget) {
        if (b.Kind == TKind::Form) {
            ApplyForm(b, vpBounds);
        }
        return;
    }
    TControl& c = *b.Control;
    int x = c.Left();
    if (IsMirrored(c.Parent())) {
        x = ClientSize(*c.Parent()).width() - c.Left() - c.Width();
    }
    const QRect rect(x, c.Top(), std::max(0, c.Width()), std::max(0, c.Height()));
    if (b.Widget->geometry() != rect) {
        b.Widget->setGeometry(rect);
    }
}

void TViewImpl::PlaceChildren(TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        if (TBound* child = Find(parent.Controls(i))) {
            Place(*child);
        }
    }
}

void TViewImpl::RealignAround(TControl& c, QSize old) {
    if (c.Parent() != nullptr && c.Align() != alNone && FAligning.count(c.Parent()) == 0) {
        Realign(*c.Parent());
    }
    if (auto* win = dynamic_cast<TWinControl*>(&c)) {
        const QSize now(c.Width(), c.Height());
        if (now != old) {
            Realign(*win, now.width() - old.width(), now.height() - old.height());
        }
    }
}

void TViewImpl::RealignTree(TWinControl& parent) {
    Realign(parent);
    for (int i = 0; i < parent.ControlCount(); ++i) {
        if (auto* win = dynamic_cast<TWinControl*>(parent.Controls(i))) {
            RealignTree(*win);
        }
    }
}

// Align first top, then bottom, left, right and client, each in the order of their places;
// Anchors when the parent grew by dw, dh. The bounds go into the model; the widgets follow on the
// model's notices.
void TViewImpl::Realign(TWinControl& parent, int dw, int dh) {
    if (Find(&parent) == nullptr || FAligning.count(&parent) != 0) {
        return;
    }
    FAligning.insert(&parent);
    const QSize size = ClientSize(parent);
    int inset = 0;
    if (auto* panel = dynamic_cast<TCustomPanel*>(&parent)) {
        inset = panel->BorderWidth() + (panel->BevelOuter() != bvNone ? panel->BevelWidth() : 0) +
                (panel->BevelInner() != bvNone ? panel->BevelWidth() : 0);
    }
    QRect room(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
    std::vector<TControl*> children;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        children.push_back(parent.Controls(i));
    }
    if (dw != 0 || dh != 0) {
        FollowAnchors(children, dw, dh);
    }
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        FillFrom(room, AlignedTo(children, align), align);
    }
    FAligning.erase(&parent);
    PlaceChildren(parent);
}

void TViewImpl::SplitterPressed(TSplitter& splitter) {
    FSplitStart = 0;
    if (TControl* target = SplitTarget(splitter)) {
        const bool across = splitter.Align() == alLeft || splitter.Align() == alRight;
        FSplitStart = across ? target->Width() : target->Height();
    }
}

void TViewImpl::SplitterDragged(TSplitter& splitter, int dx, int dy) {
    TControl* target = SplitTarget(splitter);
    if (target == nullptr) {
        return;
    }
    if (IsMirrored(splitter.Parent())) {
        dx = -dx;
    }
    int delta = 0;
    switch (splitter.Align()) {
    case alLeft:
        delta = dx;
        break;
    case alRight:
        delta = -dx;
        break;
    case alTop:
        delta = dy;
        break;
    case alBottom:
        delta = -dy;
        break;
    default:
        return;
    }
    const int size = std::max(splitter.MinSize(), FSplitStart + delta);
    Act(&splitter, [&] {
        if (splitter.Align() == alLeft || splitter.Align() == alRight) {
            target->SetWidth(size);
        } else {
            target->SetHeight(size);
        }
    });
}

} // namespace xo::gui
