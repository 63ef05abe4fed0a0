# Writes the program's SVG icon set into the folder given (src/toolkit/resources/icons): one flat style, 16x16
# view box, Tango-like palette. Run it again after changing an icon here, and commit both.
import os, sys
OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)

C = {
 'blue': ('#729fcf', '#204a87'), 'green': ('#8ae234', '#4e9a06'), 'red': ('#ef2929', '#a40000'),
 'orange': ('#fcaf3e', '#ce5c00'), 'yellow': ('#fce94f', '#c4a000'), 'grey': ('#d3d7cf', '#555753'),
 'paper': ('#ffffff', '#888a85'), 'purple': ('#ad7fa8', '#5c3566'), 'brown': ('#e9b96e', '#8f5902'),
 'dark': ('#555753', '#2e3436'),
}
def f(c): return C[c][0]
def s(c): return C[c][1]

def svg(name, body, w=16, h=16):
    with open(os.path.join(OUT, name + '.svg'), 'w', encoding='utf-8') as fh:
        fh.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}</svg>\n')

# --- primitives -------------------------------------------------------------------------------
def page(x=2.5, y=1.5, w=10, h=13, lines=True, fill='paper'):
    fold = 3
    d = f'<path d="M{x} {y}h{w-fold}l{fold} {fold}v{h-fold}h-{w}z" fill="{f(fill)}" stroke="{s(fill)}"/>'
    d += f'<path d="M{x+w-fold} {y}v{fold}h{fold}" fill="none" stroke="{s(fill)}"/>'
    if lines:
        for i in range(4):
            yy = y + 4.5 + i * 2
            if yy < y + h - 1:
                d += f'<path d="M{x+2} {yy}h{w-4 - (2 if i == 3 else 0)}" stroke="#babdb6"/>'
    return d

def globule(cx, cy, r, col='green'):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{f(col)}" stroke="{s(col)}"/>'
            f'<circle cx="{cx - r*0.35:.2f}" cy="{cy - r*0.35:.2f}" r="{max(r*0.3,0.8):.2f}" fill="#ffffff" opacity="0.8"/>')

def badge_plus(cx=12, cy=12, col='green'):
    return (f'<circle cx="{cx}" cy="{cy}" r="3.5" fill="{f(col)}" stroke="{s(col)}"/>'
            f'<path d="M{cx-2} {cy}h4M{cx} {cy-2}v4" stroke="#ffffff" stroke-width="1.5"/>')

def badge_minus(cx=12, cy=12, col='red'):
    return (f'<circle cx="{cx}" cy="{cy}" r="3.5" fill="{f(col)}" stroke="{s(col)}"/>'
            f'<path d="M{cx-2} {cy}h4" stroke="#ffffff" stroke-width="1.5"/>')

def badge_star(cx=12, cy=12, col='yellow'):
    pts = []
    import math
    for i in range(10):
        r = 3.6 if i % 2 == 0 else 1.6
        a = -math.pi / 2 + i * math.pi / 5
        pts.append(f'{cx + r*math.cos(a):.2f},{cy + r*math.sin(a):.2f}')
    return f'<polygon points="{" ".join(pts)}" fill="{f(col)}" stroke="{s(col)}" stroke-width="0.8"/>'

def funnel(col):
    return f'<path d="M1.5 2.5h11l-4 5v5l-3 2v-7z" fill="{f(col)}" stroke="{s(col)}" stroke-linejoin="round"/>'

def pencil(x=0, y=0):
    return (f'<g transform="translate({x} {y})"><path d="M10.5 3.5l2 2-6.5 6.5-2.5.5.5-2.5z" fill="{f("orange")}" stroke="{s("orange")}" stroke-linejoin="round"/>'
            f'<path d="M9 5l2 2" stroke="{s("orange")}"/></g>')

def arrow_right(x, y, col='blue', l=8):
    return (f'<path d="M{x} {y}h{l-3}" stroke="{s(col)}" stroke-width="2"/>'
            f'<path d="M{x+l-4} {y-3}l3.5 3-3.5 3z" fill="{s(col)}"/>')

def text(x, y, t, size=7, col='#2e3436', weight='bold', anchor='start'):
    return (f'<text x="{x}" y="{y}" font-family="DejaVu Sans, sans-serif" font-size="{size}" font-weight="{weight}" '
            f'fill="{col}" text-anchor="{anchor}">{t}</text>')

def bars(heights, col='blue', x0=2.5, w=2.5, gap=1, base=14.5):
    d = ''
    for i, h in enumerate(heights):
        x = x0 + i * (w + gap)
        d += f'<rect x="{x}" y="{base-h}" width="{w}" height="{h}" fill="{f(col)}" stroke="{s(col)}"/>'
    return d

def folder(open_=False, col='yellow'):
    d = f'<path d="M1.5 3.5h4.5l1.5 1.5h7v8.5h-13z" fill="{f(col)}" stroke="{s(col)}" stroke-linejoin="round"/>'
    if open_:
        d += f'<path d="M1.5 13.5l2.5-6h11.5l-2.5 6z" fill="#fdf6b5" stroke="{s(col)}" stroke-linejoin="round"/>'
    return d

def book(col='blue'):
    return (f'<path d="M2.5 2.5h9l2 1v11h-9l-2-1z" fill="{f(col)}" stroke="{s(col)}" stroke-linejoin="round"/>'
            f'<path d="M4.5 3.5v10.5" stroke="{s(col)}"/><path d="M6.5 5.5h5M6.5 7.5h5" stroke="#ffffff"/>')

def person(col='blue', cx=8, top=2):
    return (f'<circle cx="{cx}" cy="{top+3}" r="3" fill="{f("brown")}" stroke="{s("brown")}"/>'
            f'<path d="M{cx-5.5} {top+12.5}c0-4 2.5-5.5 5.5-5.5s5.5 1.5 5.5 5.5z" fill="{f(col)}" stroke="{s(col)}" stroke-linejoin="round"/>')

def monitor(col='blue', hi=False):
    fill = '#3465a4' if hi else f(col)
    return (f'<rect x="1.5" y="2.5" width="13" height="9" rx="1" fill="{fill}" stroke="{s(col)}"/>'
            f'<rect x="3" y="4" width="10" height="6" fill="#ffffff" opacity="{0.9 if hi else 0.6}"/>'
            f'<path d="M6 14.5h4M8 11.5v3" stroke="{s(col)}" stroke-width="1.5"/>')

def grid(col='grey'):
    d = f'<rect x="1.5" y="2.5" width="13" height="11" fill="#ffffff" stroke="{s(col)}"/>'
    d += f'<rect x="1.5" y="2.5" width="13" height="3" fill="{f("blue")}" stroke="{s(col)}"/>'
    d += f'<path d="M1.5 8.5h13M1.5 11h13M6.5 2.5v11M10.5 2.5v11" stroke="{s(col)}" stroke-width="0.8"/>'
    return d

def circle_icon(col, inner):
    return f'<circle cx="8" cy="8" r="6.5" fill="{f(col)}" stroke="{s(col)}"/>' + inner

# --- the set ----------------------------------------------------------------------------------
# Application icon (48 view box for a fuller picture).
svg('app', '''<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5fa83a"/><stop offset="1" stop-color="#2f6b1c"/></linearGradient></defs>
<rect x="2" y="2" width="44" height="44" rx="9" fill="url(#g)" stroke="#24501a" stroke-width="2"/>
<path d="M24 39c-9-4-13-12-10-22 9 1 15 6 15 15 0 3-2 5-5 7z" fill="#c6f19b" stroke="#ffffff" stroke-width="1.5"/>
<path d="M24 39c-1-7-3-12-8-18" fill="none" stroke="#4e9a06" stroke-width="1.5"/>
<circle cx="33" cy="15" r="6" fill="#ffffff" stroke="#24501a" stroke-width="1.5"/>
<circle cx="31" cy="13" r="2" fill="#d7f5b5"/>
''', 48, 48)

svg('splash', '''<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#f4f8ee"/><stop offset="1" stop-color="#b8d4a8"/></linearGradient>
<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5fa83a"/><stop offset="1" stop-color="#2f6b1c"/></linearGradient></defs>
<rect width="400" height="450" fill="url(#bg)"/>
<g transform="translate(140 50) scale(2.5)">
<rect x="2" y="2" width="44" height="44" rx="9" fill="url(#g)" stroke="#24501a" stroke-width="2"/>
<path d="M24 39c-9-4-13-12-10-22 9 1 15 6 15 15 0 3-2 5-5 7z" fill="#c6f19b" stroke="#ffffff" stroke-width="1.5"/>
<path d="M24 39c-1-7-3-12-8-18" fill="none" stroke="#4e9a06" stroke-width="1.5"/>
<circle cx="33" cy="15" r="6" fill="#ffffff" stroke="#24501a" stroke-width="1.5"/>
<circle cx="31" cy="13" r="2" fill="#d7f5b5"/>
</g>
<text x="200" y="250" font-family="DejaVu Serif, serif" font-size="50" font-style="italic" fill="#2e5a2a" text-anchor="middle">Galvorine</text>
<path d="M100 272h200" stroke="#2e5a2a" stroke-width="2"/>
''', 400, 450)

svg('new', page(lines=False) + badge_star(11.5, 11.5))
svg('open', folder(True))
svg('save', f'<path d="M1.5 1.5h11l2 2v11h-13z" fill="{f("blue")}" stroke="{s("blue")}" stroke-linejoin="round"/>'
            f'<rect x="4" y="2" width="7" height="4.5" fill="#ffffff"/><rect x="8.5" y="2.8" width="1.5" height="3" fill="{s("blue")}"/>'
            f'<rect x="3.5" y="9" width="9" height="5" fill="#eeeeec" stroke="{s("blue")}" stroke-width="0.8"/>')
svg('save-as', f'<path d="M1.5 1.5h11l2 2v11h-13z" fill="{f("blue")}" stroke="{s("blue")}" stroke-linejoin="round"/>'
            f'<rect x="4" y="2" width="7" height="4.5" fill="#ffffff"/><rect x="3.5" y="9" width="9" height="5" fill="#eeeeec" stroke="{s("blue")}" stroke-width="0.8"/>' + pencil(2, 2))
svg('exit', f'<path d="M2.5 1.5h8v13h-8z" fill="{f("brown")}" stroke="{s("brown")}"/><circle cx="8.5" cy="8" r="0.9" fill="{s("brown")}"/>' + arrow_right(8, 8, 'red', 8))
svg('search', f'<circle cx="6.5" cy="6.5" r="4.5" fill="#e8f0fa" stroke="{s("blue")}" stroke-width="1.5"/>'
              f'<path d="M10 10l4.5 4.5" stroke="{s("dark")}" stroke-width="2.5" stroke-linecap="round"/>')
svg('back', f'<path d="M14 8H5" stroke="{s("blue")}" stroke-width="2.5"/><path d="M7 3L1.5 8 7 13z" fill="{f("blue")}" stroke="{s("blue")}" stroke-linejoin="round"/>')
svg('forward', f'<path d="M2 8h9" stroke="{s("blue")}" stroke-width="2.5"/><path d="M9 3l5.5 5L9 13z" fill="{f("blue")}" stroke="{s("blue")}" stroke-linejoin="round"/>')
svg('sort-remedy-name', text(0.5, 7, 'A', 7.5, s('blue')) + text(0.5, 15, 'Z', 7.5, s('blue')) + globule(11.5, 4.5, 2.8) + f'<path d="M11.5 8.5v6M9.5 12.5l2 2 2-2" fill="none" stroke="{s("dark")}"/>')
svg('sort-remedy-grade', text(0.5, 7, '4', 7.5, s('red')) + text(0.5, 15, '1', 7.5, s('red')) + globule(11.5, 4.5, 2.8) + f'<path d="M11.5 8.5v6M9.5 12.5l2 2 2-2" fill="none" stroke="{s("dark")}"/>')
svg('sort-rubric-name', text(0.5, 7, 'A', 7.5, s('blue')) + text(0.5, 15, 'Z', 7.5, s('blue')) + f'<path d="M8.5 2.5h6M8.5 4.5h6M8.5 6.5h4" stroke="{s("grey")}"/><path d="M11.5 8.5v6M9.5 12.5l2 2 2-2" fill="none" stroke="{s("dark")}"/>')
svg('sort-rubric-weight', text(0.5, 7, '10', 6.5, s('red')) + text(0.5, 15, '1', 7.5, s('red')) + f'<path d="M8.5 2.5h6M8.5 4.5h6M8.5 6.5h4" stroke="{s("grey")}"/><path d="M11.5 8.5v6M9.5 12.5l2 2 2-2" fill="none" stroke="{s("dark")}"/>')
svg('tree-remedies', f'<path d="M3.5 2v11.5h3M3.5 6.5h3" fill="none" stroke="{s("grey")}"/><rect x="1.5" y="1" width="4" height="3" fill="{f("yellow")}" stroke="{s("yellow")}"/>' + globule(9.5, 6.5, 2.5) + globule(9.5, 13, 2.5) + globule(13.5, 9.8, 2, 'red'))
svg('evaluate', bars([6, 11, 8], 'green', 1.5, 3, 1) + f'<path d="M0.5 14.5h15" stroke="{s("dark")}"/>' + f'<path d="M10 5l2 2 3.5-4.5" fill="none" stroke="{s("blue")}" stroke-width="2"/>')
svg('grade-weights', bars([3, 6, 9, 12], 'orange', 1.5, 2.5, 1))
svg('filter-polychrests', funnel('grey') + badge_star(11.5, 11.5, 'red'))
svg('compensated', f'<path d="M8 2v12M4 14.5h8M2.5 4.5h11" stroke="{s("dark")}" stroke-width="1.2"/>'
                   f'<path d="M2.5 4.5l-2 5h4zM13.5 4.5l-2 5h4z" fill="{f("yellow")}" stroke="{s("yellow")}" stroke-linejoin="round"/>'
                   f'<path d="M0.5 9.5a2 1.2 0 0 0 4 0M11.5 9.5a2 1.2 0 0 0 4 0" fill="{f("yellow")}" stroke="{s("yellow")}"/>')
svg('auto-weights', f'<path d="M4.5 6.5h7l2 8h-11z" fill="{f("grey")}" stroke="{s("grey")}" stroke-linejoin="round"/><circle cx="8" cy="4.5" r="2" fill="none" stroke="{s("grey")}" stroke-width="1.2"/>' + text(8, 13.5, 'A', 6.5, s('blue'), anchor='middle'))
svg('desktop', monitor('blue'))
svg('desktop-current', monitor('blue', True) + f'<path d="M5 7l2 2 4-4" fill="none" stroke="{s("green")}" stroke-width="1.8"/>')
svg('desktop-add', monitor('blue') + badge_plus(12, 12))
svg('rubric', page())
svg('rubric-custom', page() + pencil(2, 2))
svg('rubric-xref', page() + f'<rect x="6" y="8" width="9" height="7" fill="#ffffff" opacity="0.9"/>' + arrow_right(6.5, 11.5, 'blue', 8.5))
svg('rubric-xref-remedies', page() + f'<rect x="4" y="8" width="11" height="7" fill="#ffffff" opacity="0.9"/>' + arrow_right(4.5, 11.5, 'blue', 7) + globule(13, 11.5, 2.5))
svg('filter-positive', funnel('green') + badge_plus(12, 12))
svg('filter-negative', funnel('red') + badge_minus(12, 12))
svg('group', f'<rect x="1.5" y="1.5" width="5" height="4" fill="#ffffff" stroke="{s("paper")}"/><rect x="1.5" y="10.5" width="5" height="4" fill="#ffffff" stroke="{s("paper")}"/>'
              f'<path d="M6.5 3.5h2v9h-2M8.5 8h3" fill="none" stroke="{s("blue")}" stroke-width="1.2"/><rect x="11.5" y="5.5" width="3.5" height="5" fill="{f("blue")}" stroke="{s("blue")}"/>')
svg('ungroup', f'<rect x="1" y="5.5" width="3.5" height="5" fill="{f("blue")}" stroke="{s("blue")}"/><path d="M4.5 8h3M9.5 3.5h-2v9h2" fill="none" stroke="{s("blue")}" stroke-width="1.2"/>'
               f'<rect x="9.5" y="1.5" width="5" height="4" fill="#ffffff" stroke="{s("paper")}"/><rect x="9.5" y="10.5" width="5" height="4" fill="#ffffff" stroke="{s("paper")}"/>')
svg('auto-weight', f'<path d="M4.5 6.5h7l2 8h-11z" fill="{f("orange")}" stroke="{s("orange")}" stroke-linejoin="round"/><circle cx="8" cy="4.5" r="2" fill="none" stroke="{s("orange")}" stroke-width="1.2"/>' + text(8, 13.5, 'A', 6.5, '#ffffff', anchor='middle'))
svg('rename', f'<rect x="0.5" y="9.5" width="11" height="5" fill="#ffffff" stroke="{s("grey")}"/><path d="M2 12h5" stroke="{s("dark")}"/>' + pencil(3, -2.5))
svg('weight', f'<path d="M3.5 6.5h9l2 8h-13z" fill="{f("grey")}" stroke="{s("grey")}" stroke-linejoin="round"/><circle cx="8" cy="4" r="2" fill="none" stroke="{s("grey")}" stroke-width="1.2"/>' + text(8, 13.5, '10', 5.5, s('dark'), anchor='middle'))
svg('delete', f'<path d="M3 3l10 10M13 3L3 13" stroke="{s("red")}" stroke-width="3" stroke-linecap="round"/><path d="M3 3l10 10M13 3L3 13" stroke="{f("red")}" stroke-width="1.4" stroke-linecap="round"/>')
svg('edit', page(lines=True) + pencil(2, 2))
svg('remedy-list', f'<rect x="1.5" y="1.5" width="13" height="13" fill="#ffffff" stroke="{s("paper")}"/>' + ''.join(globule(4.2, 4.3 + i * 3.6, 1.4) + f'<path d="M7 {4.5 + i*3.6}h6" stroke="{s("grey")}"/>' for i in range(3)))
svg('families', globule(8, 4.5, 3) + globule(4.2, 11, 3, 'blue') + globule(11.8, 11, 3, 'orange'))
svg('family', f'<path d="M8 7L4.5 10.5M8 7l3.5 3.5" stroke="{s("grey")}"/>' + globule(8, 4.5, 3) + globule(4, 11.5, 2.5, 'blue') + globule(12, 11.5, 2.5, 'orange'))
svg('rubric-remedies', page() + globule(12, 12, 3))
svg('materia-synthetic', book('purple') + badge_star(12, 12, 'yellow'))
svg('materia-medica', book('blue'))
svg('patients', person('blue'))
svg('editors', f'<path d="M3.5 3v9.5h3M3.5 7.5h3" fill="none" stroke="{s("grey")}"/><rect x="1.5" y="1" width="4" height="3" fill="{f("yellow")}" stroke="{s("yellow")}"/><rect x="6.5" y="6" width="4" height="3" fill="{f("blue")}" stroke="{s("blue")}"/><rect x="6.5" y="11" width="4" height="3" fill="{f("blue")}" stroke="{s("blue")}"/>' + pencil(3, 2.5))
svg('view-tree', f'<path d="M3.5 3v10.5h3M3.5 8.5h3M8.5 6v3.5h3" fill="none" stroke="{s("grey")}"/><rect x="1.5" y="1" width="5" height="3" fill="{f("yellow")}" stroke="{s("yellow")}"/><rect x="6.5" y="7" width="5" height="3" fill="{f("yellow")}" stroke="{s("yellow")}"/><rect x="6.5" y="12" width="7" height="3" fill="#ffffff" stroke="{s("paper")}"/><rect x="11.5" y="9" width="4" height="2" fill="#ffffff" stroke="{s("paper")}"/>')
svg('view-search', f'<rect x="0.5" y="1.5" width="11" height="13" fill="#ffffff" stroke="{s("paper")}"/><path d="M2 4.5h7M2 6.5h7M2 8.5h5" stroke="#babdb6"/><circle cx="10" cy="10" r="3.3" fill="#e8f0fa" stroke="{s("blue")}" stroke-width="1.3"/><path d="M12.3 12.3l3 3" stroke="{s("dark")}" stroke-width="2" stroke-linecap="round"/>')
svg('repertorization', monitor('green') + f'<path d="M4 6.5h8M4 8.5h6" stroke="{s("green")}"/>')
svg('analysis-remedies', grid() + globule(12.5, 12.5, 2.8))
svg('analysis-families', grid() + globule(11, 12.5, 2.2, 'blue') + globule(14, 12.5, 1.8, 'orange'))
svg('help', circle_icon('blue', text(8, 12, '?', 10, '#ffffff', anchor='middle')))
svg('info', circle_icon('blue', text(8, 12.5, 'i', 10, '#ffffff', anchor='middle', weight='bold')))
svg('video', f'<rect x="1.5" y="3.5" width="13" height="9" rx="1" fill="{f("dark")}" stroke="{s("dark")}"/><path d="M6.5 5.5l4 2.5-4 2.5z" fill="#ffffff"/><path d="M2.5 4.5v7M13.5 4.5v7" stroke="#ffffff" stroke-dasharray="1 1"/>')
svg('tips', f'<path d="M8 1.5a4.5 4.5 0 0 0-2.5 8.2V11.5h5V9.7A4.5 4.5 0 0 0 8 1.5z" fill="{f("yellow")}" stroke="{s("yellow")}" stroke-linejoin="round"/><path d="M5.5 13h5M6.5 14.8h3" stroke="{s("dark")}" stroke-width="1.2"/>')
svg('web', circle_icon('blue', f'<path d="M1.5 8h13M8 1.5c-3 3.5-3 9.5 0 13M8 1.5c3 3.5 3 9.5 0 13M3 4.5h10M3 11.5h10" fill="none" stroke="#ffffff" stroke-width="0.8"/>'))
svg('options', f'<circle cx="8" cy="8" r="5" fill="{f("grey")}" stroke="{s("grey")}" stroke-width="3" stroke-dasharray="2.2 1.7"/><circle cx="8" cy="8" r="4.2" fill="{f("grey")}" stroke="{s("grey")}"/><circle cx="8" cy="8" r="1.8" fill="#ffffff" stroke="{s("grey")}"/>')
svg('import', f'<rect x="1.5" y="7.5" width="13" height="7" fill="{f("grey")}" stroke="{s("grey")}"/><path d="M8 1v8M5 6l3 3 3-3" fill="none" stroke="{s("green")}" stroke-width="2"/>')
# Generic images for the windows to come.
svg('tree-folder', folder())
svg('tree-folder-open', folder(True))
svg('tree-rubric', f'<rect x="3.5" y="5.5" width="9" height="6" rx="1" fill="{f("blue")}" stroke="{s("blue")}"/><path d="M5 8.5h6" stroke="#ffffff"/>')
svg('tree-heading', f'<rect x="1.5" y="3.5" width="13" height="9" rx="1" fill="{f("orange")}" stroke="{s("orange")}"/><path d="M4 6.5h8M4 9.5h5" stroke="#ffffff" stroke-width="1.3"/>')
svg('remedy', globule(8, 8, 5))
svg('remedy-grade1', f'<circle cx="8" cy="8" r="4" fill="#d8f5b8" stroke="{s("green")}"/>')
svg('polychrest', globule(7, 9, 5, 'red') + badge_star(12.2, 3.8, 'yellow'))
svg('source', book('brown'))
svg('print', f'<rect x="4.5" y="1.5" width="7" height="5" fill="#ffffff" stroke="{s("paper")}"/><rect x="1.5" y="6.5" width="13" height="6" rx="1" fill="{f("grey")}" stroke="{s("grey")}"/><rect x="4.5" y="10.5" width="7" height="4.5" fill="#ffffff" stroke="{s("paper")}"/><circle cx="12.5" cy="8.5" r="0.8" fill="{s("green")}"/>')
svg('export-xls', page(lines=False) + f'<rect x="4" y="5" width="7" height="7" fill="#ffffff" stroke="{s("green")}"/><path d="M4 7.5h7M4 9.5h7M7.5 5v7" stroke="{s("green")}" stroke-width="0.8"/>' + text(12.5, 15.5, 'X', 6, s('green'), anchor='middle'))
svg('export-html', page(lines=False) + text(7.7, 11, '&lt;/&gt;', 5.5, s('orange'), anchor='middle'))
svg('preview', page() + f'<circle cx="10" cy="10" r="3.3" fill="#e8f0fa" stroke="{s("blue")}" stroke-width="1.3"/><path d="M12.3 12.3l3 3" stroke="{s("dark")}" stroke-width="2" stroke-linecap="round"/>')
svg('ok', f'<path d="M2 8.5l4 4 8-9" fill="none" stroke="{s("green")}" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>')
svg('cancel', f'<circle cx="8" cy="8" r="6.5" fill="{f("red")}" stroke="{s("red")}"/><path d="M5.5 5.5l5 5M10.5 5.5l-5 5" stroke="#ffffff" stroke-width="2" stroke-linecap="round"/>')
svg('play', f'<path d="M4.5 2.5l9 5.5-9 5.5z" fill="{f("green")}" stroke="{s("green")}" stroke-linejoin="round"/>')
svg('pause', f'<rect x="3.5" y="2.5" width="3" height="11" fill="{f("blue")}" stroke="{s("blue")}"/><rect x="9.5" y="2.5" width="3" height="11" fill="{f("blue")}" stroke="{s("blue")}"/>')
svg('stop', f'<rect x="3.5" y="3.5" width="9" height="9" fill="{f("red")}" stroke="{s("red")}"/>')
svg('picture', f'<rect x="1.5" y="2.5" width="13" height="11" fill="#e8f0fa" stroke="{s("blue")}"/><path d="M2 13l4-5 3 3 2-2 3.5 4z" fill="{f("green")}" stroke="{s("green")}" stroke-linejoin="round"/><circle cx="11" cy="5.5" r="1.5" fill="{f("yellow")}" stroke="{s("yellow")}"/>')
svg('sound', f'<path d="M2.5 5.5h3l4-3.5v12l-4-3.5h-3z" fill="{f("grey")}" stroke="{s("grey")}" stroke-linejoin="round"/><path d="M11.5 5.5a3.5 3.5 0 0 1 0 5M13 3.5a6 6 0 0 1 0 9" fill="none" stroke="{s("blue")}" stroke-width="1.2"/>')
svg('text', page())
svg('case', f'<rect x="1.5" y="4.5" width="13" height="9" rx="1" fill="{f("brown")}" stroke="{s("brown")}"/><path d="M5.5 4.5v-2h5v2M1.5 8.5h13" fill="none" stroke="{s("brown")}"/><rect x="7" y="7.5" width="2" height="2" fill="{s("brown")}"/>')
svg('person', person('blue'))
svg('diagnosis', f'<rect x="2.5" y="2.5" width="11" height="12.5" rx="1" fill="#ffffff" stroke="{s("paper")}"/><rect x="5.5" y="1" width="5" height="3" rx="1" fill="{f("grey")}" stroke="{s("grey")}"/><path d="M6.5 7.5h3M8 6v3" stroke="{s("red")}" stroke-width="1.6"/><path d="M4.5 11.5h7M4.5 13h5" stroke="#babdb6"/>')
svg('treatment', f'<rect x="4.5" y="5.5" width="7" height="9.5" rx="1.5" fill="{f("orange")}" stroke="{s("orange")}"/><rect x="4" y="2.5" width="8" height="3" rx="0.5" fill="#ffffff" stroke="{s("paper")}"/><rect x="6" y="8" width="4" height="4" fill="#ffffff"/>' )
svg('history', f'<circle cx="8" cy="8" r="6.5" fill="#ffffff" stroke="{s("blue")}" stroke-width="1.2"/><path d="M8 4v4.5l3 2" fill="none" stroke="{s("dark")}" stroke-width="1.3" stroke-linecap="round"/>')
svg('key', f'<circle cx="5" cy="8" r="3.5" fill="{f("yellow")}" stroke="{s("yellow")}"/><circle cx="4.2" cy="8" r="1" fill="#ffffff"/><path d="M8.5 7h6.5v2h-1.5v2h-2v-2h-3z" fill="{f("yellow")}" stroke="{s("yellow")}" stroke-linejoin="round"/>')

# --- rich text editing -------------------------------------------------------------------------
D = s('dark')
svg('cut', f'<path d="M5 1.5l5.5 9M11 1.5l-5.5 9" stroke="{s("grey")}" stroke-width="1.4" stroke-linecap="round"/>'
           f'<circle cx="4.5" cy="12" r="2.2" fill="none" stroke="{s("red")}" stroke-width="1.3"/>'
           f'<circle cx="11.5" cy="12" r="2.2" fill="none" stroke="{s("red")}" stroke-width="1.3"/>')
svg('copy', page(1.5, 1.5, 8, 10, lines=False) + page(6.5, 4.5, 8, 10))
svg('paste', f'<path d="M2.5 2.5h9v12h-9z" fill="{f("brown")}" stroke="{s("brown")}"/>'
             f'<path d="M5 1.5h4v2h-4z" fill="{f("grey")}" stroke="{s("grey")}"/>' + page(6.5, 5.5, 8, 9))
svg('undo', f'<path d="M5 6.5h5a3.5 3.5 0 0 1 0 7h-4" fill="none" stroke="{s("blue")}" stroke-width="1.6"/>'
            f'<path d="M1.5 6.5l4-3.5v7z" fill="{f("blue")}" stroke="{s("blue")}" stroke-linejoin="round"/>')
svg('bold', f'<path d="M4.5 2.5h4a2.75 2.75 0 0 1 0 5.5h-4zM4.5 8h4.7a2.75 2.75 0 0 1 0 5.5h-4.7z" fill="none" '
            f'stroke="{D}" stroke-width="2.2" stroke-linejoin="round"/>')
svg('italic', f'<path d="M7 2.5h6M3 13.5h6M10 2.5l-4 11" fill="none" stroke="{D}" stroke-width="1.6"/>')
svg('underline', f'<path d="M4.5 2v6a3.5 3.5 0 0 0 7 0v-6" fill="none" stroke="{D}" stroke-width="1.6"/>'
                 f'<path d="M3 14.5h10" stroke="{s("blue")}" stroke-width="1.4"/>')
svg('font', f'<path d="M2.5 14l4.5-12h1l4.5 12M4.6 9.5h6.8" fill="none" stroke="{D}" stroke-width="1.5" '
            f'stroke-linejoin="round"/><path d="M12 2.5h3" stroke="{s("red")}" stroke-width="1.4"/>')
for name, starts in (('align-left', (2, 2, 2, 2)), ('align-center', (2, 4, 2, 4)), ('align-right', (2, 6, 2, 6))):
    body = ''
    for i, x in enumerate(starts):
        w = 12 if i % 2 == 0 else 8
        body += f'<path d="M{x} {3.5 + 3 * i}h{w}" stroke="{D}" stroke-width="1.4"/>'
    svg(name, body)
svg('bullets', ''.join(f'<circle cx="3" cy="{3.5 + 4.5 * i}" r="1.5" fill="{f("blue")}" stroke="{s("blue")}"/>'
                       f'<path d="M6.5 {3.5 + 4.5 * i}h8" stroke="{D}" stroke-width="1.4"/>' for i in range(3)))

# --- lists and finding ---------------------------------------------------------------------------
def arrow_v(down, y0=2, col='blue'):
    if down:
        return (f'<path d="M8 {y0}v8" stroke="{s(col)}" stroke-width="2.5"/>'
                f'<path d="M3 {y0+7}l5 5.5 5-5.5z" fill="{f(col)}" stroke="{s(col)}" stroke-linejoin="round"/>')
    return (f'<path d="M8 {y0+12}v-8" stroke="{s(col)}" stroke-width="2.5"/>'
            f'<path d="M3 {y0+5.5}l5-5.5 5 5.5z" fill="{f(col)}" stroke="{s(col)}" stroke-linejoin="round"/>')
svg('arrow-up', arrow_v(False, 1.5))
svg('arrow-down', arrow_v(True, 1.5))
svg('arrow-top', f'<path d="M2.5 1.5h11" stroke="{D}" stroke-width="1.6"/>' + arrow_v(False, 3))
svg('arrow-bottom', arrow_v(True, 0.5) + f'<path d="M2.5 14.5h11" stroke="{D}" stroke-width="1.6"/>')
def checkbox(x, y, ticked):
    d = f'<rect x="{x}" y="{y}" width="5" height="5" fill="#ffffff" stroke="{s("grey")}"/>'
    if ticked:
        d += f'<path d="M{x+1} {y+2.5}l1.5 1.5 2.5-3" fill="none" stroke="{s("green")}" stroke-width="1.4"/>'
    return d
svg('select-all', checkbox(1.5, 1.5, True) + checkbox(1.5, 9.5, True) + f'<path d="M8.5 4h6M8.5 12h6" stroke="{D}" stroke-width="1.4"/>')
svg('unselect-all', checkbox(1.5, 1.5, False) + checkbox(1.5, 9.5, False) + f'<path d="M8.5 4h6M8.5 12h6" stroke="{D}" stroke-width="1.4"/>')
svg('highlight', f'<rect x="1.5" y="9.5" width="13" height="5" fill="{f("red")}" stroke="{s("red")}"/>'
                 + text(8, 14, 'ab', 6, '#ffffff', anchor='middle') + pencil(1, -2))
svg('warning', f'<path d="M8 1.5l6.5 12.5h-13z" fill="{f("yellow")}" stroke="{s("yellow")}" stroke-linejoin="round"/>'
               f'<path d="M8 5.5v4.5" stroke="{D}" stroke-width="1.8"/><circle cx="8" cy="12" r="1" fill="{D}"/>')
svg('find-next', f'<circle cx="5.5" cy="5.5" r="3.8" fill="#e8f0fa" stroke="{s("blue")}" stroke-width="1.4"/>'
                 f'<path d="M8.3 8.3l3 3" stroke="{s("dark")}" stroke-width="2.2" stroke-linecap="round"/>'
                 + arrow_right(8, 13, 'green', 7))
# The materia medica browser's search switches and lists.
svg('find-text', ''.join(f'<path d="M1.5 {3.5 + 3 * i}h{11 - 3 * (i % 2)}" stroke="#babdb6" stroke-width="1.4"/>' for i in range(4))
                 + f'<rect x="1" y="5.2" width="6" height="3" fill="{f("red")}"/>'
                 + f'<circle cx="10" cy="9.5" r="3.3" fill="#e8f0fa" stroke="{s("blue")}" stroke-width="1.3"/>'
                 f'<path d="M12.3 11.8l2.7 2.7" stroke="{s("dark")}" stroke-width="2" stroke-linecap="round"/>')
svg('match-all', f'<rect x="1.5" y="2.5" width="13" height="11" rx="1.5" fill="#ffffff" stroke="{s("blue")}"/>'
                 + text(8, 10.5, 'A+B', 5.5, s('blue'), anchor='middle'))
svg('same-paragraph', text(8, 13.5, '¶', 14, s('blue'), anchor='middle'))
svg('same-sentence', f'<path d="M1.5 5.5h13M1.5 9.5h8" stroke="{D}" stroke-width="1.6"/>'
                     f'<circle cx="12.5" cy="9.5" r="1.8" fill="{f("red")}" stroke="{s("red")}"/>'
                     f'<path d="M1.5 13.5h5" stroke="#babdb6" stroke-width="1.6"/>')
svg('exact-match', text(8, 11.5, 'ab', 7, s('blue'), anchor='middle')
                   + f'<path d="M2.6 11.2l-0.9 2.8M4.8 11.2l-0.9 2.8M12.1 5.3l0.9-2.8M14.3 5.3l0.9-2.8" '
                   f'stroke="{s("blue")}" stroke-width="1.4" stroke-linecap="round"/>')
svg('hit-list', f'<rect x="1.5" y="1.5" width="13" height="13" fill="#ffffff" stroke="{s("paper")}"/>'
                f'<rect x="2" y="2" width="12" height="3" fill="{f("blue")}"/>'
                + ''.join(f'<path d="M3.5 {7.5 + i * 2.5}h{8 - 2 * (i % 2)}" stroke="{s("grey")}" stroke-width="1.2"/>' for i in range(3))
                + f'<rect x="10" y="6.5" width="4" height="2" fill="{f("red")}"/>')
