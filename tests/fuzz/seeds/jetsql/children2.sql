select n.name1, n.birth_year, n.name_id, n.name2, n.surname, n.nickname,
n.father_id, n.mother_id, n.sex, n.Pr_Foto, n.Pr_AddInfo, n.Birth_Year, n.Death_Year,
n.NoChildren
from names01 n
where (n.father_id = :Father) or (n.mother_id = :Mother)