#!/usr/bin/env python3
"""Draws the demo city 澄岚市 for the devserver's map services.

Writes devserver/data/citymap.json (roads, river, parks, blocks) and devserver/data/places.json (the
place catalogue). Everything is made up here: an ideal street grid around the demo centre, bent by a
gentle warp so that it does not look ruled, a river with bridges, parks, and a few hundred places.
The output is deterministic (fixed seed); run it again after changing anything below and check in both
files.

    python3 devserver/tools/make_citymap.py
"""
import json
import math
import os
import random

CENTRE = (30.274100, 120.155100)
EARTH = 6371008.8
M_PER_DEG_LAT = EARTH * math.pi / 180.0
M_PER_DEG_LON = M_PER_DEG_LAT * math.cos(math.radians(CENTRE[0]))
STEP = 60.0  # longest piece of road between two nodes, metres

# Streets running east-west (y metres north of the centre) and north-south (x metres east).
ROWS = [
    (3000, "北环路", "main"), (2750, "青云路", "street"), (2500, "白鹭路", "street"), (2250, "锦绣路", "street"),
    (2000, "兴华路", "main"), (1750, "嘉禾路", "street"), (1500, "长乐路", "street"), (1250, "永宁路", "street"),
    (1000, "德润路", "main"), (750, "同心路", "street"), (500, "晨光路", "street"), (250, "向阳路", "street"),
    (0, "人民路", "main"), (-190, "新民路", "street"), (-375, "滨江路", "main"), (-600, "南江路", "main"),
    (-800, "观澜路", "street"), (-1000, "星河路", "main"), (-1250, "听涛路", "street"), (-1500, "碧波路", "street"),
    (-1750, "翠屏路", "street"), (-2000, "胜利路", "main"), (-2250, "团结路", "street"), (-2500, "吉祥路", "street"),
    (-2750, "泰安路", "street"), (-3000, "南环路", "main"),
]
COLS = [
    (-3000, "环城西路", "main"), (-2750, "松林街", "street"), (-2500, "枫林街", "street"), (-2250, "桃源街", "street"),
    (-2000, "学府路", "main"), (-1750, "竹溪街", "street"), (-1500, "荷塘街", "street"), (-1250, "桂香街", "street"),
    (-1000, "建设路", "main"), (-750, "书院街", "street"), (-500, "健康路", "street"), (-250, "文化街", "street"),
    (0, "中心大道", "main"), (250, "和平街", "street"), (500, "光明街", "street"), (750, "育才街", "street"),
    (1000, "解放路", "main"), (1250, "银杏街", "street"), (1500, "海棠街", "street"), (1750, "紫薇街", "street"),
    (2000, "科技路", "main"), (2250, "玉兰街", "street"), (2500, "丁香街", "street"), (2750, "芙蓉街", "street"),
    (3000, "环城东路", "main"),
]
NORTH_BANK, SOUTH_BANK = -375, -600
BRIDGES = {-3000: "澄江一桥", -2000: "澄江二桥", -1500: "澄江三桥", -1000: "澄江四桥", 0: "澄江五桥",
           500: "澄江六桥", 1000: "澄江七桥", 2000: "澄江八桥", 3000: "澄江九桥"}
# One-way streets: +1 runs with growing x or y (east, north), -1 against it.
ONE_WAY_COLS = {-750: 1, -250: -1, 750: 1, 1250: -1, 2500: 1}
ONE_WAY_ROWS = {250: 1, -190: -1, 1750: 1, -1250: -1}
# Parks as cells of the ideal grid (x0, y0, x1, y1); their inner streets are left out.
PARKS = [
    ("澄岚公园", (-1000, 1000, -500, 1500)),
    ("明湖公园", (1500, -1750, 2250, -1250)),
    ("北山公园", (-2750, 2250, -2000, 2750)),
    ("中心广场", (0, 0, 250, 250)),
    ("文化公园", (-2250, -250 + 60, -1750, 0)),
    ("东湖绿地", (2500, 1000, 3000, 1500)),
]
LAKE = ("明湖", [(1650, -1640), (1900, -1700), (2120, -1600), (2150, -1420), (1950, -1340), (1700, -1380)])
# The demo lots of the application server (demo/DemoData.cpp), as degrees from the centre: none may be wet.
LOTS = [(0.0020, 0.0015), (-0.0035, 0.0040), (0.0050, -0.0030), (-0.0060, -0.0055)]


def warp(x, y):
    """Bends the ideal grid: columns sway east-west with y, rows north-south with x."""
    return (x + 38.0 * math.sin(y / 900.0 + 0.6), y + 28.0 * math.sin(x / 1100.0))


def to_latlon(x, y):
    wx, wy = warp(x, y)
    return [round(CENTRE[0] + wy / M_PER_DEG_LAT, 6), round(CENTRE[1] + wx / M_PER_DEG_LON, 6)]


def river_centre(x):
    return -488.0 + 25.0 * math.sin(x / 700.0)


def inside(px, py, poly):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def in_park(x0, y0, x1, y1):
    for _, (a, b, c, d) in PARKS:
        if a <= x0 and x1 <= c and b <= y0 and y1 <= d:
            return True
    return False


class Network:
    def __init__(self):
        self.nodes = []
        self.junctions = {}
        self.roads = []

    def junction(self, x, y):
        key = (x, y)
        if key not in self.junctions:
            self.junctions[key] = len(self.nodes)
            self.nodes.append(to_latlon(x, y))
        return self.junctions[key]

    def add(self, name, cls, points, oneway=False, bridge=False):
        """A road through ideal junction points, with nodes every STEP metres between them."""
        ids = [self.junction(*points[0])]
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            pieces = max(1, math.ceil(math.hypot(x2 - x1, y2 - y1) / STEP))
            for k in range(1, pieces):
                t = k / pieces
                self.nodes.append(to_latlon(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t))
                ids.append(len(self.nodes) - 1)
            ids.append(self.junction(x2, y2))
        road = {"name": name, "class": cls, "nodes": ids}
        if oneway:
            road["oneway"] = True
        if bridge:
            road["bridge"] = True
        self.roads.append(road)


def strongly_connected(segments):
    """segments: list of (a, b, oneway). True when every junction reaches every other one."""
    fwd, back = {}, {}
    for a, b, oneway in segments:
        fwd.setdefault(a, set()).add(b)
        back.setdefault(b, set()).add(a)
        if not oneway:
            fwd.setdefault(b, set()).add(a)
            back.setdefault(a, set()).add(b)
    allnodes = set(fwd) | set(back)
    start = next(iter(allnodes))
    for graph in (fwd, back):
        seen, todo = {start}, [start]
        while todo:
            for n in graph.get(todo.pop(), ()):
                if n not in seen:
                    seen.add(n)
                    todo.append(n)
        if seen != allnodes:
            return False
    return True


def build_segments(rng):
    """The grid as junction-to-junction segments: (name, class, a, b, oneway, bridge)."""
    ys = [r[0] for r in ROWS]
    xs = [c[0] for c in COLS]
    segs = []
    for y, name, cls in ROWS:
        for x1, x2 in zip(xs, xs[1:]):
            if in_park(x1, y, x2, y) and not (y in (p[1][1] for p in PARKS) or y in (p[1][3] for p in PARKS)):
                continue
            a, b = ((x1, y), (x2, y)) if ONE_WAY_ROWS.get(y, 1) > 0 else ((x2, y), (x1, y))
            segs.append([name, cls, a, b, y in ONE_WAY_ROWS, False])
    for x, name, cls in COLS:
        for y1, y2 in zip(ys[::-1], ys[::-1][1:]):
            bridge = (y1, y2) == (SOUTH_BANK, NORTH_BANK)
            if bridge and x not in BRIDGES:
                continue
            if in_park(x, y1, x, y2) and not (x in (p[1][0] for p in PARKS) or x in (p[1][2] for p in PARKS)):
                continue
            a, b = ((x, y1), (x, y2)) if ONE_WAY_COLS.get(x, 1) > 0 else ((x, y2), (x, y1))
            segs.append([BRIDGES[x] if bridge else name, cls, a, b, x in ONE_WAY_COLS, bridge])
    # Leave out some of the plain two-way street pieces, as long as everything stays reachable.
    candidates = [s for s in segs if s[1] == "street" and not s[4] and not s[5]]
    rng.shuffle(candidates)
    dropped = 0
    for s in candidates:
        if dropped >= len(candidates) // 9:
            break
        rest = [t for t in segs if t is not s]
        if strongly_connected([(t[2], t[3], t[4]) for t in rest]):
            segs = rest
            dropped += 1
    return segs


def roads_from_segments(net, segs):
    """Joins consecutive pieces of one street with the same name and kind into one road."""
    pending = []
    for name, cls, a, b, oneway, bridge in segs:
        last = pending[-1] if pending else None
        if last and last["key"] == (name, oneway, bridge):
            if last["points"][-1] == a:
                last["points"].append(b)
                continue
            if last["points"][0] == b:
                last["points"].insert(0, a)
                continue
        pending.append({"key": (name, oneway, bridge), "cls": cls, "points": [a, b]})
    for p in pending:
        name, oneway, bridge = p["key"]
        net.add(name, p["cls"], p["points"], oneway=oneway, bridge=bridge)


def area(points):
    return [to_latlon(x, y) for x, y in points]


def rect(x0, y0, x1, y1, per_edge=6):
    pts = []
    for k in range(per_edge):
        pts.append((x0 + (x1 - x0) * k / per_edge, y0))
    for k in range(per_edge):
        pts.append((x1, y0 + (y1 - y0) * k / per_edge))
    for k in range(per_edge):
        pts.append((x1 - (x1 - x0) * k / per_edge, y1))
    for k in range(per_edge):
        pts.append((x0, y1 - (y1 - y0) * k / per_edge))
    return pts


def river_polygon():
    north = [(x, river_centre(x) + 60.0) for x in range(-3400, 3401, 100)]
    south = [(x, river_centre(x) - 60.0) for x in range(3400, -3401, -100)]
    return north + south


def blocks_and_parks():
    ys = sorted(r[0] for r in ROWS)
    xs = sorted(c[0] for c in COLS)
    blocks = []
    inset = 16.0
    for x0, x1 in zip(xs, xs[1:]):
        for y0, y1 in zip(ys, ys[1:]):
            if (y0, y1) == (SOUTH_BANK, NORTH_BANK) or in_park(x0, y0, x1, y1):
                continue
            blocks.append(area(rect(x0 + inset, y0 + inset, x1 - inset, y1 - inset, per_edge=3)))
    parks = [{"name": name, "polygon": area(rect(x0 + 12, y0 + 12, x1 - 12, y1 - 12))}
             for name, (x0, y0, x1, y1) in PARKS]
    # Green banks between the river and the bank roads.
    north = [(x, NORTH_BANK - 14.0) for x in range(-3000, 3001, 100)] + \
            [(x, river_centre(x) + 60.0) for x in range(3000, -3001, -100)]
    south = [(x, river_centre(x) - 60.0) for x in range(-3000, 3001, 100)] + \
            [(x, SOUTH_BANK + 14.0) for x in range(3000, -3001, -100)]
    parks.append({"name": "滨江公园", "polygon": area(north)})
    parks.append({"name": "南岸绿地", "polygon": area(south)})
    return blocks, parks


# ---- places ------------------------------------------------------------------------------------

def district(x, y):
    if y < (SOUTH_BANK + NORTH_BANK) / 2:
        return "江南区"
    return "岚山区" if x < 0 else "明湖区"


class Catalogue:
    def __init__(self, rng, streets):
        self.rng = rng
        self.streets = streets  # (name, "row"/"col", fixed coordinate, lo, hi)
        self.places = []

    def spot(self, street=None):
        name, kind, fixed, lo, hi = street or self.rng.choice(self.streets)
        t = self.rng.uniform(lo + 30, hi - 30)
        side = self.rng.choice([-1, 1])
        x, y = (t, fixed + side * 28) if kind == "row" else (fixed + side * 28, t)
        if SOUTH_BANK - 20 < y < NORTH_BANK + 20:
            y = NORTH_BANK + 28 if y > (SOUTH_BANK + NORTH_BANK) / 2 else SOUTH_BANK - 28
        number = int((t - lo) / 12) * 2 + (1 if side > 0 else 2)
        return name, x, y, number

    def add(self, name, typecode, street=None, at=None, city="澄岚市", address=None):
        road, x, y, number = self.spot(street)
        if at:
            x, y = at
        lat, lon = to_latlon(x, y)
        self.places.append({
            "id": "P%04d" % (len(self.places) + 1), "name": name,
            "address": address or "%s%d号" % (road, number), "lat": lat, "lon": lon, "typecode": typecode,
            "city": city, "district": district(x, y) if city == "澄岚市" else "临江区"})
        return road


def make_places(rng):
    streets = []
    for y, name, _ in ROWS:
        if y not in (3000, -3000):
            streets.append((name, "row", y, -3000, 3000))
    for x, name, _ in COLS:
        if x not in (3000, -3000):
            streets.append((name, "col", x, -3000, 3000))
    by_name = {s[0]: s for s in streets}
    cat = Catalogue(rng, streets)

    # Hospitals first: the search screen's commonest keyword is "医院".
    cat.add("澄岚市人民医院", "090100", by_name["健康路"], at=(-560, -700), address="健康路1号")
    for name in ["澄岚市第一医院", "澄岚市中医院", "澄岚市第二人民医院", "明湖区人民医院", "江南区人民医院",
                 "岚山区人民医院", "澄岚大学附属医院", "澄岚市中西医结合医院", "澄岚市第三人民医院",
                 "明湖区中医院", "江南区中医院", "岚山区中医院"]:
        cat.add(name, "090100")
    for name in ["澄岚市妇幼保健医院", "澄岚市儿童医院", "澄岚口腔医院", "澄岚眼科医院", "澄岚市肿瘤医院",
                 "澄岚骨科医院", "澄岚市精神卫生中心", "明湖皮肤病医院", "澄岚康复医院", "澄岚市老年病医院",
                 "澄岚耳鼻喉医院"]:
        cat.add(name, "090200")
    for name in ["爱宠动物医院", "明湖宠物医院"]:
        cat.add(name, "070400")
    stems = ["青禾", "晨光", "向阳", "和平", "同心", "锦绣", "长乐", "永宁", "德润", "嘉禾", "白鹭", "碧波"]
    for stem in stems:
        cat.add("%s社区卫生服务中心" % stem, "090300")
    for k in range(14):
        road = rng.choice(streets)
        cat.add("康宁大药房(%s店)" % road[0], "090400", road)

    kinds = [
        ("050100", ["%s酒家", "%s小馆", "%s面馆", "%s食府"], 30),
        ("050200", ["好滋味快餐(%s店)", "米香便当(%s店)"], 12),
        ("050300", ["%s咖啡", "%s茶舍"], 12),
        ("060100", ["%s购物中心", "%s商厦", "%s百货"], 10),
        ("060200", ["家家乐超市(%s店)", "鲜丰生活超市(%s店)"], 14),
        ("060300", ["便利蜂巢便利店(%s店)", "晨光便利店(%s店)"], 16),
        ("070100", ["%s邮政所", "%s快递服务站"], 8),
        ("070200", ["%s理发店", "%s美容美发"], 8),
        ("070300", ["%s洗车店", "%s汽车维修"], 10),
        ("080100", ["%s体育馆", "%s游泳馆"], 5),
        ("080200", ["%s影城", "%s电影院"], 5),
        ("080300", ["%s健身中心"], 6),
        ("100100", ["%s大酒店", "%s宾馆", "%s酒店"], 18),
        ("100200", ["%s旅馆", "%s客栈"], 6),
        ("120100", ["%s大厦", "%s中心"], 14),
        ("120200", ["%s小区", "%s花园", "%s家园"], 24),
        ("130100", ["%s街道办事处"], 6),
        ("130200", ["%s派出所"], 5),
        ("140100", ["%s小学", "%s中学", "%s幼儿园"], 18),
        ("140300", ["%s图书馆", "%s书店"], 5),
        ("150100", ["%s地铁站"], 10),
        ("150200", ["%s公交站"], 14),
        ("150300", ["%s停车场", "%s地下停车库"], 18),
        ("160100", ["澄岚银行(%s支行)", "明湖农商银行(%s支行)"], 12),
        ("170100", ["%s科技有限公司", "%s贸易有限公司"], 10),
        ("200100", ["%s公共厕所"], 10),
    ]
    prefixes = ["青禾", "明澄", "岚山", "知行", "安和", "静泉", "丰泽", "嘉禾", "长乐", "永宁", "德润", "兴华", "荣昌",
                "育才", "同心", "光明", "金桥", "银杏", "枫林", "桃源", "梅园", "竹溪", "荷塘", "桂香", "松柏", "海棠",
                "紫薇", "芙蓉", "丁香", "玉兰", "杏林", "翠屏", "碧波", "青云", "白鹭", "锦绣", "吉祥", "泰安", "康乐",
                "怡和", "悦来", "临川", "观澜", "听涛", "星河", "晨光", "新民", "向阳", "文昌", "书香", "澄江", "明湖"]
    used = {p["name"] for p in cat.places}
    for code, patterns, count in kinds:
        made = 0
        while made < count:
            pattern = rng.choice(patterns)
            road = rng.choice(streets)
            fill = road[0] if "(" in pattern else rng.choice(prefixes)
            name = pattern % fill
            if name in used:
                continue
            used.add(name)
            cat.add(name, code, road)
            made += 1
    for name, _ in PARKS:
        cat.add(name, "110100", at=None)
    cat.places[-len(PARKS):] = []
    for name, (x0, y0, x1, y1) in PARKS:
        cat.add(name, "110100" if "广场" not in name else "110200", at=((x0 + x1) / 2, (y0 + y1) / 2))
    cat.add("滨江公园", "110100", by_name["滨江路"], at=(600, NORTH_BANK - 40), address="滨江路沿线")
    for name in ["澄岚大学", "澄岚师范学院", "澄岚职业技术学院"]:
        cat.add(name, "140200")
    for name in ["澄岚博物馆", "澄岚美术馆", "澄岚科技馆"]:
        cat.add(name, "140400")
    cat.add("澄岚市人民政府", "130100", by_name["人民路"], at=(-120, 40), address="人民路1号")
    cat.add("澄岚站", "150400", at=(2600, 2600), address="北环路88号")
    # A neighbouring city, for the city filter: the same kinds of place, well outside the map.
    for k, (name, code) in enumerate([("临江市人民医院", "090100"), ("临江市中医院", "090100"),
                                      ("临江购物中心", "060100"), ("临江大酒店", "100100"),
                                      ("临江公园", "110100"), ("临江市第一中学", "140100"),
                                      ("临江站停车场", "150300"), ("临江银行(江滨支行)", "160100")]):
        lat = round(CENTRE[0] + 0.21 + 0.004 * k, 6)
        lon = round(CENTRE[1] + 0.32 - 0.003 * k, 6)
        cat.places.append({"id": "P%04d" % (len(cat.places) + 1), "name": name,
                           "address": "临江市江滨路%d号" % (10 + 2 * k), "lat": lat, "lon": lon, "typecode": code,
                           "city": "临江市", "district": "临江区"})
    return cat.places


def main():
    rng = random.Random(20261212)
    net = Network()
    roads_from_segments(net, build_segments(rng))
    blocks, parks = blocks_and_parks()
    water = [{"name": "澄江", "polygon": area(river_polygon())},
             {"name": LAKE[0], "polygon": area(LAKE[1])}]

    river = river_polygon()
    for dlat, dlon in LOTS:
        # Warp is small and smooth: undo it approximately for the check.
        x, y = dlon * M_PER_DEG_LON, dlat * M_PER_DEG_LAT
        for _ in range(5):
            wx, wy = warp(x, y)
            x, y = x - (wx - dlon * M_PER_DEG_LON), y - (wy - dlat * M_PER_DEG_LAT)
        assert not inside(x, y, river), "a demo lot lies in the river"

    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "data")
    city = {"name": "澄岚市", "centre": list(CENTRE), "nodes": net.nodes, "roads": net.roads, "water": water,
            "parks": parks, "blocks": blocks}
    with open(os.path.join(out, "citymap.json"), "w", encoding="utf-8") as f:
        json.dump(city, f, ensure_ascii=False, separators=(",", ":"))
        f.write("\n")
    places = make_places(rng)
    with open(os.path.join(out, "places.json"), "w", encoding="utf-8") as f:
        f.write("[\n")
        f.write(",\n".join(json.dumps(p, ensure_ascii=False, separators=(",", ":")) for p in places))
        f.write("\n]\n")
    print("%d nodes, %d roads, %d blocks, %d parks, %d places" % (len(net.nodes), len(net.roads), len(blocks),
                                                                  len(parks), len(places)))


if __name__ == "__main__":
    main()
